#pragma once

#include "instrument/MessageThreadDelivery.h"

#include <atomic>
#include <functional>

/** Carries requests from any thread to one call on the message thread. Requests made while a call
    is pending merge into it, and a call still pending when the relay is destroyed never happens.
    Create and destroy it on the message thread; the owner must make sure that no other thread is
    inside request() when it destroys the relay. The requesting thread never waits. */
class MessageThreadRelay
{
public:
    /** onMessageThread runs on the message thread after one or more requests. */
    explicit MessageThreadRelay (std::function<void()> onMessageThread);

    /** Asks for a call on the message thread; any thread. */
    void request();

    /** Drops a pending call; on the message thread. */
    void cancel();

private:
    void callIfPending();

    std::function<void()> callback;
    std::atomic<bool> pending { false };
    MessageThreadDelivery delivery;
};
