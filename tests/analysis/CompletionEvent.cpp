#include "CompletionEvent.h"

#include <chrono>

// Notifies under the lock: a waiter woken early may otherwise return and destroy the event mid-notify.
void CompletionEvent::signal()
{
    const std::lock_guard<std::mutex> lock (mutex);
    isSet = true;
    condition.notify_one();
}

void CompletionEvent::wait()
{
    std::unique_lock<std::mutex> lock (mutex);
    condition.wait (lock, [this] { return isSet; });
    isSet = false;
}

bool CompletionEvent::wait (int milliseconds)
{
    std::unique_lock<std::mutex> lock (mutex);
    if (! condition.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return isSet; }))
        return false;
    isSet = false;
    return true;
}
