/*
 * Fills a parameter set so that each parameter lands at the index its handle declares, and throws
 * as soon as one would not.
 */
#include "InstrumentParameters.h"

#include "ParameterSet.h"

#include <stdexcept>
#include <string>

namespace
{
template<typename Kind>
void addAt (veldrin::ParameterSet& set, veldrin::ParameterHandle<Kind> handle, Kind* parameter)
{
    // A wrong size skips add altogether; in both failure cases the parameter still belongs to this
    // function, which deletes it before throwing.
    if (set.size() != handle.index || set.add (parameter) == nullptr)
    {
        delete parameter;
        throw std::logic_error (std::string ("cannot add \"") + handle.name + "\" at its index");
    }
}

veldrin::FrequencyParameter* frequencyParameter (const char* name, const veldrin::NumberRange& range)
{
    return new veldrin::FrequencyParameter (name, range.minimum, range.maximum, range.defaultValue);
}
} // namespace

void InstrumentParameters::addTo (veldrin::ParameterSet& set)
{
    // The calls must follow the handle indices 0 to 3, since each one expects exactly that many
    // parameters in the set.
    addAt (set, samplePitch, frequencyParameter (samplePitch.name, samplePitchRange));
    addAt (set, frequencyResolution, frequencyParameter (frequencyResolution.name, frequencyResolutionRange));
    addAt (set, lastSamplePath, new veldrin::StringParameter (lastSamplePath.name, ""));
    addAt (set, reverse, new veldrin::BooleanParameter (reverse.name));
}
