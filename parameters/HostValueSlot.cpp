/*
 * Collapses host requests into one change per drain: applyPending consumes the flag before it
 * reads the value, so a request arriving in between is applied at the latest by the next drain.
 */
#include "HostValueSlot.h"

#include "EventScheduler.h"
#include "Parameter.h"

namespace veldrin
{

HostValueSlot::HostValueSlot (Parameter& target) : parameter (target), notification (&target)
{
}

void HostValueSlot::request (double value) noexcept
{
    scaledValue.store (value, std::memory_order_relaxed);
    pending.store (true, std::memory_order_release);
}

void HostValueSlot::cancel() noexcept
{
    pending.store (false, std::memory_order_relaxed);
}

// Decided when applied, not when requested: a different change may still have been waiting.
void HostValueSlot::applyPending (EventScheduler& scheduler)
{
    if (! pending.exchange (false, std::memory_order_acquire))
        return;

    const double requested = scaledValue.load (std::memory_order_relaxed);
    // A scaled value of 0.1 reads back from a host as the float 0.100000001490116; that number
    // matches here, so the exact 0.1 stays.
    if (requested == static_cast<double> (static_cast<float> (parameter.getScaledValue())))
        return;
    parameter.setScaledValue (requested);
    parameter.notifyObservers (true, nullptr);
    if (notification.markInFlight())
        scheduler.schedule (&notification);
}

} // namespace veldrin
