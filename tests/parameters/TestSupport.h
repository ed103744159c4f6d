/*
 * Helpers for tests that receive parameter notifications on other threads: a bounded polling wait,
 * and an observer that stores what each notification carried. The observer writes the thread and
 * value under its mutex and raises an atomic count afterwards, so a test can wait for the count
 * with waitUntil and then fetch copies that already hold the counted entries.
 */
#pragma once

#include "parameters/Parameter.h"
#include "parameters/ParameterObserver.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veldrin::test
{

/** Polls condition until it holds; false after a generous hang guard. */
inline bool waitUntil (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! condition())
    {
        // Checked only after the condition has failed, so a condition that already holds succeeds
        // whatever the clock says.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/** Counts its notifications and remembers the threads and values it saw. */
class RecordingObserver : public ParameterObserver
{
public:
    explicit RecordingObserver (bool realtime) : realtimePriority (realtime) { }

    bool isRealtimePriority() const override { return realtimePriority; }

    void onParameterUpdated (const Parameter* parameter) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            threads.push_back (std::this_thread::get_id());
            values.push_back (parameter->getValue());
        }
        // Raised last: a reader who sees a count of 3 finds at least three entries in both
        // vectors.
        calls.fetch_add (1);
    }

    int count() const { return calls.load(); }

    std::vector<std::thread::id> seenThreads() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return threads;
    }

    std::vector<double> seenValues() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return values;
    }

private:
    const bool realtimePriority;
    std::atomic<int> calls { 0 };
    mutable std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<double> values;
};

} // namespace veldrin::test
