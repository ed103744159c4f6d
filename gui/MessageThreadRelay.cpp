#include "MessageThreadRelay.h"

MessageThreadRelay::MessageThreadRelay (std::function<void()> onMessageThread) : callback (std::move (onMessageThread))
{
}

MessageThreadRelay::~MessageThreadRelay()
{
    cancelPendingUpdate();
}

void MessageThreadRelay::request()
{
    triggerAsyncUpdate();
}

void MessageThreadRelay::flush()
{
    handleUpdateNowIfNeeded();
}

void MessageThreadRelay::cancel()
{
    cancelPendingUpdate();
}

void MessageThreadRelay::handleAsyncUpdate()
{
    callback();
}
