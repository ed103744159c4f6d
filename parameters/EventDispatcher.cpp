#include "EventDispatcher.h"

#include "Event.h"
#include "EventScheduler.h"
#include "Parameter.h"

namespace veldrin
{

// The audio thread hands every applied event to the non-realtime queue: give it room for far more
// changes than can wait for the dispatcher thread, so that it never grows (allocates) there.
EventDispatcher::EventDispatcher (EventScheduler* eventScheduler, bool isRealtime)
    : queue (isRealtime ? 16 : 4096),
      scheduler (eventScheduler),
      realtime (isRealtime)
{
}

EventDispatcher::~EventDispatcher()
{
    Event* event = nullptr;
    while (queue.pop (event))
        if (event != nullptr && event->detach())
            delete event;
}

void EventDispatcher::enqueue (Event* event)
{
    queue.push (event);
    numEnqueued.fetch_add (1, std::memory_order_release);
}

void EventDispatcher::wake() noexcept
{
    wakeSignal.notify();
}

void EventDispatcher::process()
{
    processThrough (getNumEnqueued());
}

void EventDispatcher::processThrough (uint64_t count)
{
    Event* event = nullptr;
    while (numTaken < count && ! killed.load() && queue.pop (event))
    {
        ++numTaken;
        if (event != nullptr)
            dispatch (event);
    }
}

void EventDispatcher::dispatchLoop()
{
    running.store (true);
    while (! killed.load())
    {
        wakeSignal.wait();
        if (killed.load())
            break;
        process();
    }
}

void EventDispatcher::kill() noexcept
{
    killed.store (true);
    wakeSignal.notify();
}

void EventDispatcher::dispatch (Event* event)
{
    Parameter& parameter = *event->getParameter();
    if (realtime)
    {
        event->apply();
        parameter.notifyObservers (true, event->getSender());
        event->clearRealtime();
        scheduler->schedule (event);
        return;
    }

    // A reusable event may be queued again as soon as it is detached: read it before.
    const ParameterObserver* sender = event->getSender();
    const bool owned = event->detach();
    parameter.notifyObservers (false, sender);
    if (owned)
        delete event;
}

} // namespace veldrin
