/*
 * Starts calls on threads of their own, releases them together and ends the process if they do not
 * return within callBound. A StartingGate holds the threads back until it is opened and counts
 * them as they finish, all under one mutex. The callers join only after the full count is reached,
 * so a join cannot hang on a stuck call. callAtOnce sleeps until then, while callWithMessageThread
 * keeps pumping messages and polls the count.
 */
#include "ConcurrentCalls.h"

#include "tests/gui/MessagePump.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace concurrentcalls
{
void timedOut (const char* what)
{
    std::fprintf (stderr, "Timed out: %s\n", what);
    // Leaves without running destructors or exit handlers, which could otherwise destroy objects
    // that a stuck thread is still using.
    std::_Exit (EXIT_FAILURE);
}

namespace
{
/** Threads that start together and count their returns. */
class StartingGate
{
public:
    // The thread keeps a pointer to this gate, so it must be joined before the gate is destroyed.
    // An exception leaving call would end the process.
    std::thread spawn (std::function<void()> call)
    {
        return std::thread (
            [this, call = std::move (call)]
            {
                waitForStart();
                call();
                const std::lock_guard<std::mutex> lock (mutex);
                ++returned;
                changed.notify_all();
            });
    }

    void open()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        go = true;
        changed.notify_all();
    }

    bool allReturned (std::size_t count)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return returned == count;
    }

    bool waitForReturns (std::size_t count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // False if the bound passes first. With a count of zero it returns true at once.
        return changed.wait_for (lock, callBound, [&] { return returned == count; });
    }

private:
    void waitForStart()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The flag covers a thread that arrives after open(): it finds go already set and passes
        // without needing the notification.
        changed.wait (lock, [this] { return go; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool go = false;
    std::size_t returned = 0;
};

void joinAll (std::vector<std::thread>& threads)
{
    for (auto& thread : threads)
        thread.join();
}
} // namespace

void callAtOnce (const std::vector<std::function<void()>>& calls, const char* what)
{
    StartingGate gate;
    std::vector<std::thread> threads;
    for (const auto& call : calls)
        threads.push_back (gate.spawn (call));
    gate.open();
    if (! gate.waitForReturns (calls.size()))
        timedOut (what);
    joinAll (threads);
}

void callWithMessageThread (const std::function<void()>& onMessageThread, const std::vector<std::function<void()>>& others, const char* what)
{
    StartingGate gate;
    std::vector<std::thread> threads;
    for (const auto& call : others)
        threads.push_back (gate.spawn (call));
    gate.open();
    // Runs to its end before the bound for the others begins. An empty function is skipped, since
    // calling one would throw.
    if (onMessageThread)
        onMessageThread();
    const auto bound = (int) std::chrono::duration_cast<std::chrono::milliseconds> (callBound).count();
    if (! pumpUntil ([&] { return gate.allReturned (others.size()); }, bound))
        timedOut (what);
    joinAll (threads);
}

void repeatFor (std::chrono::milliseconds time, const std::function<void()>& call)
{
    const auto end = std::chrono::steady_clock::now() + time;
    do
        call();
    while (std::chrono::steady_clock::now() < end);
}
} // namespace concurrentcalls
