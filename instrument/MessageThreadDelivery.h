#pragma once

#include <functional>
#include <memory>
#include <mutex>

/** The one way the instrument's parts hand work to the message thread: calls that run there only
    while their owner lives. Any thread may post; revoke() (any thread) stops every call that has not
    started and waits for one that is running, after which none runs. A call may post or run others. */
class MessageThreadDelivery
{
public:
    MessageThreadDelivery() = default;
    ~MessageThreadDelivery();
    MessageThreadDelivery (const MessageThreadDelivery&) = delete;
    MessageThreadDelivery& operator= (const MessageThreadDelivery&) = delete;

    /** Runs call on the message thread unless revoked first; false when there is no message loop to
        take it. Never waits. */
    bool post (std::function<void()> call);

    /** Runs call on this thread now, as a delivered call: revoke() and waitForRunningCall() wait for it. */
    void runHere (const std::function<void()>& call);

    /** Waits for a call that is running on another thread; later calls still run. */
    void waitForRunningCall();

    /** Stops every call that has not started; waits for one that is running. */
    void revoke();

private:
    struct State
    {
        std::recursive_mutex mutex;
        bool alive = true;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};
