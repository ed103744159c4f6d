/*
 * Fills the set through InstrumentParameters::addTo and checks its values by index.
 */
#include "FuzzedParameters.h"

#include "parameters/InstrumentParameters.h"

#include <cmath>

FuzzedParameters::FuzzedParameters()
{
    enableDirectDispatch();
    InstrumentParameters::addTo (*this);
}

bool FuzzedParameters::valuesInRange() const
{
    for (size_t i = 0; i < size(); ++i)
    {
        const auto& parameter = *get (i);
        const double value = parameter.getValue();
        // NaN compares false with both bounds, so only isfinite catches it.
        if (! std::isfinite (value) || value < parameter.getMinValue() || value > parameter.getMaxValue())
            return false;
    }
    return true;
}
