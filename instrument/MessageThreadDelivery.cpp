/*
 * Runs calls under a mutex shared with revoke, which clears the flag each call checks first.
 * Holding the lock throughout a call is what makes revoke wait for it.
 */
#include "MessageThreadDelivery.h"

#include <juce_events/juce_events.h>

MessageThreadDelivery::~MessageThreadDelivery()
{
    revoke();
}

bool MessageThreadDelivery::post (std::function<void()> call)
{
    // The closure holds its own share of the state, so it may outlive this object.
    return juce::MessageManager::callAsync (
        [shared = state, call = std::move (call)]
        {
            const std::lock_guard<std::recursive_mutex> hold (shared->mutex);
            if (shared->alive)
                call();
        });
}

void MessageThreadDelivery::runHere (const std::function<void()>& call)
{
    const std::lock_guard<std::recursive_mutex> hold (state->mutex);
    if (state->alive)
        call();
}

void MessageThreadDelivery::waitForRunningCall()
{
    const std::lock_guard<std::recursive_mutex> hold (state->mutex);
}

void MessageThreadDelivery::revoke()
{
    const std::lock_guard<std::recursive_mutex> hold (state->mutex);
    state->alive = false;
}
