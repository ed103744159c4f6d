#include "NotificationEvent.h"

namespace veldrin
{

NotificationEvent::NotificationEvent (Parameter* parameter) : Event (parameter, 0.0, nullptr)
{
    clearRealtime();
}

bool NotificationEvent::markInFlight() noexcept
{
    return ! inFlight.exchange (true, std::memory_order_acq_rel);
}

bool NotificationEvent::detach()
{
    // An exchange, not a store: it synchronises with the markInFlight that found the event
    // queued, so the observers told next read the value applied before it.
    inFlight.exchange (false, std::memory_order_acq_rel);
    return false;
}

} // namespace veldrin
