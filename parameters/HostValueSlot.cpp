#include "HostValueSlot.h"

#include "EventScheduler.h"
#include "Parameter.h"

namespace veldrin
{

HostValueSlot::HostValueSlot (Parameter& target) : parameter (target), notification (&target) {}

void HostValueSlot::request (double value) noexcept
{
    scaledValue.store (value, std::memory_order_relaxed);
    pending.store (true, std::memory_order_release);
}

void HostValueSlot::applyPending (EventScheduler& scheduler)
{
    if (! pending.exchange (false, std::memory_order_acquire))
        return;

    parameter.setScaledValue (scaledValue.load (std::memory_order_relaxed));
    parameter.notifyObservers (true, nullptr);
    if (notification.markInFlight())
        scheduler.schedule (&notification);
}

} // namespace veldrin
