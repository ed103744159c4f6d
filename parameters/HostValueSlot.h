#pragma once

#include "NotificationEvent.h"

#include <atomic>

namespace veldrin
{

class EventScheduler;
class Parameter;

/** The latest host change of one parameter, requested from any thread (the audio thread
    included) without locking or allocating, and applied by the next drain. */
class HostValueSlot
{
public:
    /** Creates the empty slot of parameter. */
    explicit HostValueSlot (Parameter& parameter);
    HostValueSlot (const HostValueSlot&) = delete;
    HostValueSlot& operator= (const HostValueSlot&) = delete;

    /** Stores scaledValue as the pending change, replacing one not yet applied. */
    void request (double scaledValue) noexcept;

    /** Drops the pending change: a later request by another path supersedes it. */
    void cancel() noexcept;

    /** If a change is pending: applies it, tells the realtime observers and hands the
        notification of the others to scheduler unless one is still queued. A value equal to the
        current one as a host reads it (a float) is an echo and leaves the exact value. Drain only. */
    void applyPending (EventScheduler& scheduler);

private:
    Parameter& parameter;
    std::atomic<double> scaledValue { 0.0 };
    std::atomic<bool> pending { false };
    NotificationEvent notification;
};

} // namespace veldrin
