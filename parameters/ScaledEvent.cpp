/*
 * Leaves the reading of the 0..1 value to the parameter.
 */
#include "ScaledEvent.h"

#include "Parameter.h"

namespace veldrin
{

void ScaledEvent::apply()
{
    getParameter()->setScaledValue (getValue());
}

} // namespace veldrin
