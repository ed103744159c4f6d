#pragma once

namespace veldrin
{

class Event;

/** Routes events between the dispatchers. */
class EventScheduler
{
public:
    virtual ~EventScheduler() = default;

    /** Takes event into the right queue, or releases it when it is refused. */
    virtual void schedule (Event* event) = 0;
};

} // namespace veldrin
