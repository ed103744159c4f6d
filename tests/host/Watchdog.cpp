/*
 * A second thread sleeps until the destructor sets done or the time runs out, and in the latter
 * case ends the process.
 */
#include "Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// The class declares thread last, so the mutex, condition and flag exist before it starts.
Watchdog::Watchdog (int timeoutMilliseconds, const char* what)
    : thread (
        [this, timeoutMilliseconds, what]
        {
            std::unique_lock<std::mutex> lock (mutex);
            // The predicate covers spurious wake-ups and a done set before the wait began.
            if (! woken.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds), [this] { return done; }))
            {
                std::fprintf (stderr, "Timed out: %s\n", what);
                std::fflush (stderr);
                std::_Exit (EXIT_FAILURE);
            }
        })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    woken.notify_one();
    thread.join();
}
