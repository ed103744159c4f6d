/*
 * Checks that a signal is kept until one wait consumes it and that further signals add nothing, on
 * one thread and then across threads.
 */
#include "CompletionEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (CompletionEvent, StartsUnsignalled)
{
    CompletionEvent event;
    // A zero time-out polls the state without blocking.
    EXPECT_FALSE (event.wait (0));
    EXPECT_FALSE (event.wait (20));
}

TEST (CompletionEvent, SignalBeforeWaitIsKeptForOneWait)
{
    CompletionEvent event;
    event.signal();
    event.wait();
    EXPECT_FALSE (event.wait (0)) << "one wait consumes the signal";
}

TEST (CompletionEvent, SignalsDoNotAccumulate)
{
    CompletionEvent event;
    event.signal();
    event.signal();
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (event.wait (0));
}

TEST (CompletionEvent, WaitReturnsWhenAnotherThreadSignals)
{
    CompletionEvent event;
    std::thread signaller ([&event] { event.signal(); });
    // Either order passes: a signal sent before this wait is kept for it.
    event.wait();
    signaller.join();
    EXPECT_FALSE (event.wait (0));
}

TEST (CompletionEvent, OneSignalReleasesOneOfTwoWaiters)
{
    CompletionEvent event;
    std::atomic<int> released { 0 };
    auto waiter = [&] { released += event.wait (1000) ? 1 : 0; };
    std::thread first (waiter), second (waiter);
    // One waiter consumes the signal and adds 1; the other times out after its second and adds 0.
    event.signal();
    first.join();
    second.join();
    EXPECT_EQ (released.load(), 1);
}
