#pragma once

#include <condition_variable>
#include <mutex>

/** A two-state, auto-resetting signal: one wait consumes one signal; signals do not accumulate. */
class CompletionEvent
{
public:
    CompletionEvent() = default;

    CompletionEvent (const CompletionEvent&) = delete;
    CompletionEvent& operator= (const CompletionEvent&) = delete;

    /** Sets the event, waking one waiter; stays set until a wait consumes it. */
    void signal();

    /** Blocks until the event is set, then resets it. */
    void wait();

    /** Waits up to the given time for the event; true (and reset) if it was set, false on time-out. */
    bool wait (int milliseconds);

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool isSet = false;
};
