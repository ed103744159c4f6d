#pragma once

#include "Event.h"

#include <atomic>

namespace veldrin
{

/** A reusable event that carries a change already applied (host automation) to the observers of
    normal priority. Its owner keeps it; it sits in the non-realtime queue at most once at a time. */
class NotificationEvent : public Event
{
public:
    /** Creates the notification for parameter; it skips the realtime phase. */
    explicit NotificationEvent (Parameter* parameter);

    /** Claims the event for queueing; false when it is still queued, in which case the pending
        notification covers the new change too. */
    bool markInFlight() noexcept;

    /** Frees the event for the next change, before its observers are told; returns false, the
        dispatcher does not own it. */
    bool detach() override;

private:
    std::atomic<bool> inFlight { false };
};

} // namespace veldrin
