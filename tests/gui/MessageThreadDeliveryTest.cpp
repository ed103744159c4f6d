// The one way work reaches the message thread: calls run there only while their owner lives.
#include "MessagePump.h"
#include "instrument/MessageThreadDelivery.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

// The test's own thread is the message thread, and nothing posted runs until the test pumps the
// loop. Posting from another thread therefore shows that the call changes threads.
TEST (MessageThreadDelivery, RunsPostedCallsOnTheMessageThreadUntilRevoked)
{
    MessageThreadDelivery delivery;
    std::atomic<int> ran { 0 };
    std::atomic<bool> onMessageThread { false };
    std::thread poster (
        [&]
        {
            delivery.post (
                [&]
                {
                    onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                    ++ran;
                });
        });
    // Once the join returns, the call has been handed over, so the pump only has to run it.
    poster.join();
    ASSERT_TRUE (pumpUntil ([&] { return ran == 1; }));
    EXPECT_TRUE (onMessageThread);

    // This call stays queued because the loop isn't pumped between the post and the revoke. The 50
    // ms pump afterwards gives it every chance to run by mistake.
    delivery.post ([&] { ++ran; });
    delivery.revoke();
    pumpFor (50);
    EXPECT_EQ (ran, 1) << "a call posted before the revoke but not started never runs";
}

TEST (MessageThreadDelivery, RevokeWaitsForTheCallThatIsRunning)
{
    auto delivery = std::make_unique<MessageThreadDelivery>();
    std::promise<void> started, mayEnd;
    std::atomic<bool> ended { false };
    std::thread worker (
        [&]
        {
            delivery->runHere (
                [&]
                {
                    started.set_value();
                    mayEnd.get_future().wait();
                    ended = true;
                });
        });
    // Revoking before the call has begun would test the wrong case, so wait until it is inside.
    started.get_future().wait();
    auto revoking = std::async (std::launch::async, [&] { delivery->revoke(); });
    EXPECT_EQ (revoking.wait_for (100ms), std::future_status::timeout) << "the revoke did not wait";
    // The revoke returns only after the call ends, so the call must be released before get().
    mayEnd.set_value();
    revoking.get();
    EXPECT_TRUE (ended);
    worker.join();
}
