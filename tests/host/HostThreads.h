#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

/** Threads of a host that each repeat their own call into the plug-in, with the round's number,
    until the host stops them. */
class HostThreads
{
public:
    /** what names the run in the message of a call that never returns. */
    explicit HostThreads (const char* what);
    /** Stops the threads that still run. */
    ~HostThreads();
    HostThreads (const HostThreads&) = delete;
    HostThreads& operator= (const HostThreads&) = delete;

    /** Starts call on a thread of its own, with rounds 0, 1, 2... */
    void repeat (std::function<void (int round)> call);

    /** Lets the threads run for length, then stops them, each after the call it is in. A call
        that has not returned a minute later ends the process. */
    void runFor (std::chrono::milliseconds length);

private:
    void stop();

    const char* const what;
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;
};
