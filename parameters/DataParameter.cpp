/*
 * Keeps payload parameters off the numeric path: neither setter here forwards to
 * Parameter::setValue, so both leave the stored number at 0.0.
 */
#include "DataParameter.h"

namespace veldrin
{

DataParameter::DataParameter (const std::string& name) : Parameter (name, 0.0, 1.0, 0.0)
{
}

double DataParameter::getScaledValue() const
{
    return 0.0;
}

void DataParameter::setValue (double)
{
}

void DataParameter::setScaledValue (double)
{
}

Parameter::ValueForm DataParameter::getValueForm() const
{
    return ValueForm::bytes;
}

} // namespace veldrin
