#include "MessageThreadRelay.h"

MessageThreadRelay::MessageThreadRelay (std::function<void()> onMessageThread) : callback (std::move (onMessageThread))
{
}

// A request that finds a call pending adds nothing: that call will see its change.
void MessageThreadRelay::request()
{
    if (! pending.exchange (true) && ! delivery.post ([this] { callIfPending(); }))
        pending = false;
}

void MessageThreadRelay::cancel()
{
    pending = false;
}

void MessageThreadRelay::callIfPending()
{
    if (pending.exchange (false))
        callback();
}
