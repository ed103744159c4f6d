#pragma once

#include "EventQueue.h"
#include "WakeSignal.h"

#include <atomic>
#include <cstdint>

namespace veldrin
{

class Event;
class EventScheduler;

/** Drains a queue of events. The realtime dispatcher applies each event, tells the realtime
    observers and hands the event back to its scheduler; the other one tells the remaining
    observers on its own thread and deletes the event. */
class EventDispatcher
{
public:
    /** Creates an idle dispatcher that hands finished realtime events to scheduler. */
    EventDispatcher (EventScheduler* scheduler, bool realtime);
    /** Frees the queue; events still queued are released unapplied and unannounced. */
    virtual ~EventDispatcher();
    EventDispatcher (const EventDispatcher&) = delete;
    EventDispatcher& operator= (const EventDispatcher&) = delete;

    /** Appends event to the queue; one producing thread at a time. */
    void enqueue (Event* event);

    /** How many events have been enqueued since construction; any thread. */
    uint64_t getNumEnqueued() const noexcept { return numEnqueued.load (std::memory_order_acquire); }

    /** Wakes dispatchLoop; lock-free, safe on the audio thread. */
    void wake() noexcept;

    /** Handles the events queued when it began; later ones wait for the next call, so producers
        that keep pace cannot hold it (a non-realtime dispatcher stops early when killed). One
        consuming thread at a time. */
    void process();

    /** Handles queued events, oldest first, until count events (a getNumEnqueued reading) have
        left the queue since construction; nothing when that many already have. As process. */
    void processThrough (uint64_t count);

    /** Entry function of the non-realtime thread: sets running, then processes on every wake
        until killed. */
    void dispatchLoop();

    /** Asks dispatchLoop to end and wakes it. */
    void kill() noexcept;

    /** True once dispatchLoop has started. */
    bool isRunning() const noexcept { return running.load(); }
    /** True once kill has been called. */
    bool isKilled() const noexcept { return killed.load(); }

private:
    void dispatch (Event* event);

    WakeSignal wakeSignal;
    EventQueue queue;
    std::atomic<uint64_t> numEnqueued { 0 };
    uint64_t numTaken = 0;
    EventScheduler* const scheduler;
    const bool realtime;
    std::atomic<bool> running { false };
    std::atomic<bool> killed { false };
};

} // namespace veldrin
