#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_core/juce_core.h>

/** The settings an analysed sound depends on: the sample file, the frequency resolution and the
    direction. The pitch is not among them, since notes read it when they start. */
struct AnalysisSettings
{
    juce::String filePath;
    double frequencyResolution = 0.0;
    bool reverse = false;

    /** The values "Last Sample Path", "Frequency Resolution" and "Reverse" hold now. */
    static AnalysisSettings of (const veldrin::ConcurrentParameterSet& parameters);

    bool operator== (const AnalysisSettings& other) const;
};
