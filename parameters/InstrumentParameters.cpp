#include "InstrumentParameters.h"

#include "ParameterSet.h"

#include <stdexcept>
#include <string>

namespace
{
template<typename Kind>
void addAt (veldrin::ParameterSet& set, veldrin::ParameterHandle<Kind> handle, Kind* parameter)
{
    if (set.size() != handle.index || set.add (parameter) == nullptr)
    {
        delete parameter;
        throw std::logic_error (std::string ("cannot add \"") + handle.name + "\" at its index");
    }
}
} // namespace

void InstrumentParameters::addTo (veldrin::ParameterSet& set)
{
    addAt (set, samplePitch, new veldrin::FrequencyParameter (samplePitch.name, 50.0, 10000.0, 440.0));
    addAt (set, frequencyResolution, new veldrin::FrequencyParameter (frequencyResolution.name, 30.0, 10000.0, 40.0));
    addAt (set, lastSamplePath, new veldrin::StringParameter (lastSamplePath.name, ""));
    addAt (set, reverse, new veldrin::BooleanParameter (reverse.name));
}
