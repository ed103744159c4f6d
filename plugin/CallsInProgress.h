#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** The calls in progress on one instance, so that its destruction can wait for those made on other
    threads. A call further down the destroying thread's own stack (a modal loop that dispatched the
    destruction) is not waited for: it finds the instance closed when it resumes. */
class CallsInProgress
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::thread::id> threads;
        bool open = true;
    };

public:
    /** One call, from its start to its return; it may outlive the instance. */
    class Call
    {
    public:
        explicit Call (CallsInProgress& calls);
        ~Call();
        Call (const Call&) = delete;
        Call& operator= (const Call&) = delete;

        /** False once the instance's destruction has begun: the call must return without touching it. */
        bool instanceOpen() const;

    private:
        std::shared_ptr<State> state;
    };

    /** Every call from now on finds the instance closed. Any thread. */
    void close();

    /** Waits until no call is in progress on another thread. */
    void waitForOtherThreads();

private:
    std::shared_ptr<State> state = std::make_shared<State>();
};
