/*
 * Keeps a parameter's value whole by rounding in setValue, which setScaledValue also goes through.
 */
#include "IntegerParameter.h"

#include <cmath>
#include <cstdio>

namespace veldrin
{

IntegerParameter::IntegerParameter (const std::string& name, double minimum, double maximum, double defaultVal)
    : Parameter (name, minimum, maximum, defaultVal)
{
}

std::string IntegerParameter::getDisplayText() const
{
    char text[400]; // room for any double without decimals
    std::snprintf (text, sizeof (text), "%.0f", getValue());
    return text;
}

double IntegerParameter::getScaledValue() const
{
    const double range = getMaxValue() - getMinValue();
    return range != 0.0 ? (getValue() - getMinValue()) / range : 0.0;
}

void IntegerParameter::setValue (double v)
{
    // Halves round away from zero, so 2.5 becomes 3. Rounding before the base compares makes 3.2
    // on a stored 3 no change.
    Parameter::setValue (std::round (v));
}

void IntegerParameter::setScaledValue (double scaledValue)
{
    // With a range of 0 to 10, 0.26 gives 2.6, is stored as 3 and reads back as 0.3.
    setValue (getMinValue() + scaledValue * (getMaxValue() - getMinValue()));
}

Parameter::ValueForm IntegerParameter::getValueForm() const
{
    return ValueForm::wholeNumber;
}

} // namespace veldrin
