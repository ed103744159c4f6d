/*
 * Reads the settings of an analysis from the parameters as one value that can be compared.
 */
#include "AnalysisSettings.h"

#include "instrument/SampleChoice.h"
#include "parameters/InstrumentParameters.h"

AnalysisSettings AnalysisSettings::of (const veldrin::ConcurrentParameterSet& parameters)
{
    return { SampleChoice::samplePath (parameters), parameters.get (InstrumentParameters::frequencyResolution).getValue(),
             parameters.get (InstrumentParameters::reverse).getValue() != 0.0 };
}

bool AnalysisSettings::operator== (const AnalysisSettings& other) const
{
    // Resolutions compare exactly and paths as text, so the slightest difference makes two
    // settings unequal.
    return filePath == other.filePath && frequencyResolution == other.frequencyResolution && reverse == other.reverse;
}
