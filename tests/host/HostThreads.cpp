/*
 * Runs calls in parallel: repeat adds a looping thread, and runFor sleeps, then joins them all.
 * The stop flag is never cleared, so a call added after runFor is not run.
 */
#include "HostThreads.h"
#include "Watchdog.h"

HostThreads::HostThreads (const char* whatRuns) : what (whatRuns)
{
}

HostThreads::~HostThreads()
{
    stop();
}

void HostThreads::repeat (std::function<void (int round)> call)
{
    threads.emplace_back (
        [this, call = std::move (call)]
        {
            for (int round = 0; ! stopping; ++round)
                call (round);
        });
}

void HostThreads::runFor (std::chrono::milliseconds length)
{
    std::this_thread::sleep_for (length);
    stop();
}

void HostThreads::stop()
{
    // The watchdog covers the joins, which wait for each call in progress. Joined threads are
    // skipped, so the destructor can stop again after runFor.
    const Watchdog watchdog (60000, what);
    stopping = true;
    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();
}
