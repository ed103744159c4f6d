#pragma once

#include "loris/PartialList.h"

#include <string>
#include <vector>

/** One line of the golden analyses' manifest, and how to reproduce it with our library. */
struct GoldenCase
{
    std::string name;
    std::string wav;
    double resolution = 0.0;
    double reference = 0.0;
    bool reverse = false;
    double quantizeRate = 0.0; // 0: no quantisation

    /** Folder of the golden analyses; the environment variable GLOSSOLARIA_GOLDEN_DIR overrides the build's. */
    static std::string folder();

    /** Every case of the manifest (empty when it cannot be read). */
    static std::vector<GoldenCase> readManifest();

    /** The mono signal of the case: stereo merged to the signed maximum, more channels use channel 0. */
    std::vector<double> samples (double& sampleRate) const;

    /** Analysis, labelling, stable sort by start time and the optional quantisation. */
    Loris::PartialList analyse() const;
};
