/*
 * Reads three parameters one after another into a plain value for later comparison; the resolution
 * must match exactly, and any non-zero Reverse counts as on.
 */
#include "AnalysisSettings.h"

#include "Utf8Text.h"
#include "parameters/Parameter.h"

AnalysisSettings AnalysisSettings::of (const veldrin::ConcurrentParameterSet& parameters)
{
    return { utf8Text (parameters.get ("Last Sample Path")->getDisplayText()),
             parameters.get ("Frequency Resolution")->getValue(),
             parameters.get ("Reverse")->getValue() != 0.0 };
}

bool AnalysisSettings::operator== (const AnalysisSettings& other) const
{
    return filePath == other.filePath && frequencyResolution == other.frequencyResolution && reverse == other.reverse;
}
