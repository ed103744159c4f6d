/*
 * Builds a set of two frequencies, a string and a boolean, then walks it by index to check each
 * value against its own parameter's bounds.
 */
#include "InstrumentParameters.h"

#include "parameters/BooleanParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

#include <cmath>

InstrumentParameters::InstrumentParameters()
{
    enableDirectDispatch();
    add (new veldrin::FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    add (new veldrin::FrequencyParameter ("Frequency Resolution", 30.0, 10000.0, 40.0));
    add (new veldrin::StringParameter ("Last Sample Path", ""));
    add (new veldrin::BooleanParameter ("Reverse"));
}

bool InstrumentParameters::valuesInRange() const
{
    for (size_t i = 0; i < size(); ++i)
    {
        const auto& parameter = *get (i);
        const double value = parameter.getValue();
        // The bounds themselves pass. NaN would slip through both comparisons, hence the isfinite
        // test.
        if (! std::isfinite (value) || value < parameter.getMinValue() || value > parameter.getMaxValue())
            return false;
    }
    return true;
}
