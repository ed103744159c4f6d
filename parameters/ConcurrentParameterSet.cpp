/*
 * Turns parameter requests from several threads into events applied by one drain at a time.
 * Setters build an event and pass it to schedule, which puts realtime events on one queue and
 * finished ones on another, served by the dispatcher thread. Host changes bypass the realtime
 * queue and wait in per-parameter slots that a drain visits after that queue. The draining flag
 * admits one draining thread; under direct dispatch the requesting thread drains before it
 * returns.
 */
#include "ConcurrentParameterSet.h"

#include "DataEvent.h"
#include "DataParameter.h"
#include "ScaledEvent.h"

#include <algorithm>
#include <chrono>

namespace veldrin
{

ConcurrentParameterSet::ConcurrentParameterSet() : asyncDispatcher (this, false), realtimeDispatcher (this, true)
{
    dispatcherThread = std::thread (&EventDispatcher::dispatchLoop, &asyncDispatcher);
    directDispatch.store (false);
    // schedule discards events until the dispatcher reports running, so requests made right after
    // construction depend on this wait.
    while (! asyncDispatcher.isRunning())
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

ConcurrentParameterSet::~ConcurrentParameterSet()
{
    asyncDispatcher.kill();
    dispatcherThread.join();
}

Parameter* ConcurrentParameterSet::add (Parameter* parameter)
{
    Parameter* added = ParameterSet::add (parameter);
    if (added != nullptr)
    {
        hostSlots.push_back (std::make_unique<HostValueSlot> (*added));
        slotsByParameter[added] = hostSlots.back().get();
    }
    return added;
}

void ConcurrentParameterSet::clear()
{
    // Raw slot pointers go first, then the slots, which are built on parameters, then the
    // parameters themselves.
    slotsByParameter.clear();
    hostSlots.clear();
    ParameterSet::clear();
}

bool ConcurrentParameterSet::processRealtimeEvents()
{
    // Acquire pairs with the release in drainHeld, so this thread sees the state left by the
    // previous drain.
    if (draining.exchange (true, std::memory_order_acquire))
        return false;
    drainHeld (realtimeDispatcher.getNumEnqueued());
    return true;
}

void ConcurrentParameterSet::flushRealtimeEvents()
{
    // Counted before any waiting, so events queued during the wait are not required of this drain.
    const uint64_t queued = realtimeDispatcher.getNumEnqueued();
    // Waiting here for a drain held by this same thread would never end. Relaxed order suffices
    // because a thread can match only an id it stored itself.
    if (drainingThread.load (std::memory_order_relaxed) == std::this_thread::get_id())
    {
        drainLimit = std::max (drainLimit, queued);
        return;
    }
    while (draining.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();
    drainHeld (queued);
}

void ConcurrentParameterSet::setScaledFromHost (size_t index, double scaledValue)
{
    if (index >= hostSlots.size())
        return;
    hostSlots[index]->request (scaledValue);
    if (directDispatch.load())
        flushRealtimeEvents();
}

void ConcurrentParameterSet::set (Parameter* parameter, double value, ParameterObserver* sender)
{
    schedule (new Event (parameter, value, sender));
}

void ConcurrentParameterSet::set (size_t index, double value, ParameterObserver* sender)
{
    set (get (index), value, sender);
}

void ConcurrentParameterSet::set (const std::string& name, double value, ParameterObserver* sender)
{
    if (Parameter* parameter = get (name))
        set (parameter, value, sender);
}

void ConcurrentParameterSet::setScaled (Parameter* parameter, double scaledValue, ParameterObserver* sender)
{
    schedule (new ScaledEvent (parameter, scaledValue, sender));
}

void ConcurrentParameterSet::setScaled (size_t index, double scaledValue, ParameterObserver* sender)
{
    setScaled (get (index), scaledValue, sender);
}

void ConcurrentParameterSet::setScaled (const std::string& name, double scaledValue, ParameterObserver* sender)
{
    if (Parameter* parameter = get (name))
        setScaled (parameter, scaledValue, sender);
}

void ConcurrentParameterSet::setData (Parameter* parameter, const void* data, size_t size, ParameterObserver* sender)
{
    // The cast also yields null for a null parameter, so both cases are ignored.
    if (auto* dataParameter = dynamic_cast<DataParameter*> (parameter))
        schedule (new DataEvent (dataParameter, data, size, sender));
}

void ConcurrentParameterSet::setData (size_t index, const void* data, size_t size, ParameterObserver* sender)
{
    setData (get (index), data, size, sender);
}

void ConcurrentParameterSet::setData (const std::string& name, const void* data, size_t size, ParameterObserver* sender)
{
    if (Parameter* parameter = get (name))
        setData (parameter, data, size, sender);
}

void ConcurrentParameterSet::enableDirectDispatch()
{
    directDispatch.store (true);
}

void ConcurrentParameterSet::disableDirectDispatch()
{
    directDispatch.store (false);
}

void ConcurrentParameterSet::schedule (Event* event)
{
    if (! asyncDispatcher.isRunning() || asyncDispatcher.isKilled())
        return discard (event);

    if (! event->isRealtime())
    {
        // Only the thread holding the drain produces here, so this queue has one producer.
        asyncDispatcher.enqueue (event);
        asyncDispatcher.wake();
        return;
    }

    {
        // The drain applies host changes after the queue, so the last request wins only if a
        // host change made before this one is dropped now.
        const std::lock_guard<std::mutex> lock (producerMutex);
        const auto slot = slotsByParameter.find (event->getParameter());
        if (slot != slotsByParameter.end())
            slot->second->cancel();
        realtimeDispatcher.enqueue (event);
    }
    // Drained after the mutex is released: an observer that requests another change re-enters
    // schedule on this thread and locks it again.
    if (directDispatch.load())
        flushRealtimeEvents();
}

// Bounded by the events counted before it began, so producers that keep pace cannot hold it;
// only requests from its own observers (on this thread) raise the limit while it runs.
void ConcurrentParameterSet::drainHeld (uint64_t numEvents)
{
    drainingThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    drainLimit = numEvents;
    uint64_t done = 0;
    // If the limit was 5 and an observer's request raises it to 6, done (5) differs and a second
    // pass runs; otherwise one pass suffices.
    do
    {
        done = drainLimit;
        realtimeDispatcher.processThrough (done);
        for (const auto& slot : hostSlots)
            slot->applyPending (*this);
    } while (done != drainLimit);
    // The id is cleared before the flag is released, since afterwards this store could erase the
    // next drainer's id.
    drainingThread.store (std::thread::id(), std::memory_order_relaxed);
    draining.store (false, std::memory_order_release);
}

void ConcurrentParameterSet::discard (Event* event)
{
    if (event->detach())
        delete event;
}

} // namespace veldrin
