/*
 * Reduces numbers to an on/off state with one threshold, above 0.5, held in an atomic flag that
 * the getters read.
 */
#include "BooleanParameter.h"

#include <cmath>

namespace veldrin
{

BooleanParameter::BooleanParameter (const std::string& name) : Parameter (name, 0.0, 1.0, 0.0)
{
}

std::string BooleanParameter::getDisplayText() const
{
    return formatValue (getValue());
}

double BooleanParameter::getScaledValue() const
{
    return getValue();
}

double BooleanParameter::getValue() const
{
    return switchedOn.load() ? 1.0 : 0.0;
}

void BooleanParameter::setValue (double v)
{
    // NaN would otherwise compare as off and positive infinity as on.
    if (! std::isfinite (v))
        return;
    // Stored first, so getValue already reports the new state while the base class takes v; 0.7
    // reads back as 1.0.
    switchedOn.store (v > 0.5);
    Parameter::setValue (v);
}

void BooleanParameter::setScaledValue (double scaledValue)
{
    setValue (scaledValue);
}

bool BooleanParameter::isSwitch() const
{
    return true;
}

double BooleanParameter::scaledFor (double value) const
{
    return value > 0.5 ? 1.0 : 0.0;
}

double BooleanParameter::valueFor (double scaledValue) const
{
    return scaledFor (scaledValue);
}

std::string BooleanParameter::formatValue (double value) const
{
    return value > 0.5 ? "Enabled" : "Disabled";
}

} // namespace veldrin
