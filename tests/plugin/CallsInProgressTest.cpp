// What an instance's destruction waits for: the calls in progress on other threads, not one further
// down its own thread's stack.
#include "plugin/CallsInProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

TEST (CallsInProgress, CloseWaitsForACallOnAnotherThreadAndTellsItTheInstanceIsClosed)
{
    CallsInProgress calls;
    std::promise<void> entered, mayReturn;
    // Both start at the value the test must not end with, so the expectations hold only if the
    // thread has written them.
    std::atomic<bool> sawOpen { true }, returned { false };
    std::thread host (
        [&]
        {
            const CallsInProgress::Call call (calls);
            entered.set_value();
            mayReturn.get_future().wait();
            sawOpen = call.instanceOpen();
            returned = true;
        });
    entered.get_future().wait();

    calls.close();
    // Waits on a third thread, which leaves this one free to see that the wait is still blocked
    // after 100 ms and then to let the call return.
    auto waited = std::async (std::launch::async, [&] { calls.waitForOtherThreads(); });
    EXPECT_EQ (waited.wait_for (100ms), std::future_status::timeout) << "the close did not wait for the call";
    mayReturn.set_value();
    // The thread sets returned before its Call is destroyed, so once the wait is over the flag
    // must be true.
    waited.get();
    EXPECT_TRUE (returned);
    EXPECT_FALSE (sawOpen);
    host.join();
}

TEST (CallsInProgress, CloseDoesNotWaitForACallOnItsOwnThread)
{
    CallsInProgress calls;
    const CallsInProgress::Call outer (calls);
    EXPECT_TRUE (outer.instanceOpen());
    calls.close();
    // The outer Call ends only with this test's scope, so waiting for it here would never finish.
    calls.waitForOtherThreads();
    EXPECT_FALSE (outer.instanceOpen());
}

TEST (CallsInProgress, ACallThatOutlivesTheInstanceFindsItClosed)
{
    auto calls = std::make_unique<CallsInProgress>();
    // On the heap so that it can be destroyed after the CallsInProgress it was made from; neither
    // instanceOpen() nor its destructor may depend on that object.
    auto late = std::make_unique<CallsInProgress::Call> (*calls);
    calls->close();
    calls.reset();
    EXPECT_FALSE (late->instanceOpen());
    late.reset();
}
