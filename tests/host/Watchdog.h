#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

/** Ends the process when what it guards has not finished in time: a host call that never returns
    would otherwise hang the test run, and nothing else could stop it. */
class Watchdog
{
public:
    /** Prints "Timed out: " and what, and ends the process, unless destroyed within timeoutMilliseconds. */
    Watchdog (int timeoutMilliseconds, const char* what);
    ~Watchdog();
    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::thread thread;
};
