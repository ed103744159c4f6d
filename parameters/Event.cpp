/*
 * Carries out a requested change through the target's virtual setValue, so rounding or rejection
 * follows the parameter's own kind.
 */
#include "Event.h"

#include "Parameter.h"

namespace veldrin
{

Event::Event (Parameter* target, double requestedValue, ParameterObserver* changeSender)
    : parameter (target),
      value (requestedValue),
      sender (changeSender)
{
}

Event::~Event() = default;

void Event::apply()
{
    parameter->setValue (value);
}

bool Event::detach()
{
    return true;
}

} // namespace veldrin
