#pragma once

#include "BooleanParameter.h"
#include "FrequencyParameter.h"
#include "NumberRange.h"
#include "ParameterHandle.h"
#include "StringParameter.h"

namespace veldrin
{
class ParameterSet;
}

/** The instrument's four parameters, declared once: host index, name and kind. Everything else names
    them through these handles; names, indices and ranges are what saved states and hosts rely on. */
struct InstrumentParameters
{
    static constexpr veldrin::ParameterHandle<veldrin::FrequencyParameter> samplePitch { 0, "Sample Pitch" };
    static constexpr veldrin::ParameterHandle<veldrin::FrequencyParameter> frequencyResolution { 1, "Frequency Resolution" };
    static constexpr veldrin::ParameterHandle<veldrin::StringParameter> lastSamplePath { 2, "Last Sample Path" };
    static constexpr veldrin::ParameterHandle<veldrin::BooleanParameter> reverse { 3, "Reverse" };

    /** The pitches a sample may have (Hz): those the pitch detector reports, and those a renderer takes. */
    static constexpr veldrin::NumberRange samplePitchRange { 50.0, 10000.0, 440.0 };
    /** The analysis' frequency resolutions (Hz); a finer one would ask for gigabytes of analysis window. */
    static constexpr veldrin::NumberRange frequencyResolutionRange { 30.0, 10000.0, 40.0 };

    /** Adds the four parameters to an empty set, in host order, with their ranges and defaults. */
    static void addTo (veldrin::ParameterSet& set);
};
