/*
 * Overrides both numeric setters with empty bodies, so a write stores nothing and skips whatever
 * the base class would do with it.
 */
#include "VoidParameter.h"

namespace veldrin
{

VoidParameter::VoidParameter (const std::string& name) : Parameter (name, 0.0, 0.0, 0.0)
{
}

std::string VoidParameter::getDisplayText() const
{
    return {};
}

double VoidParameter::getScaledValue() const
{
    return 0.0;
}

void VoidParameter::setValue (double)
{
}

void VoidParameter::setScaledValue (double)
{
}

Parameter::ValueForm VoidParameter::getValueForm() const
{
    return ValueForm::none;
}

} // namespace veldrin
