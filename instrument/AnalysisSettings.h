#pragma once

#include "parameters/ConcurrentParameterSet.h"
#include "parameters/InstrumentParameters.h"

#include <juce_core/juce_core.h>

/** The settings an analysed sound depends on: the sample file, the frequency resolution and the
    direction. The analysis job runs with them, and the instrument keeps those of its sound. The
    pitch is not among them, since notes read it when they start. */
struct AnalysisSettings
{
    juce::String filePath; /**< Full path of the sample file. */
    double frequencyResolution = InstrumentParameters::frequencyResolutionRange.defaultValue; /**< Hz */
    bool reverse = false; /**< The sample is analysed played backwards. */

    /** The values "Last Sample Path", "Frequency Resolution" and "Reverse" hold now. */
    static AnalysisSettings of (const veldrin::ConcurrentParameterSet& parameters);

    bool operator== (const AnalysisSettings& other) const;
};
