#pragma once

#include "BooleanParameter.h"
#include "FrequencyParameter.h"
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

    /** Adds the four parameters to an empty set, in host order, with their ranges and defaults. */
    static void addTo (veldrin::ParameterSet& set);
};
