/*
 * Ties posted calls to their owner's lifetime through a mutex and flag in shared state, which each
 * queued lambda keeps allocated after the guard is gone.
 */
#include "LivenessGuard.h"

#include <juce_events/juce_events.h>

LivenessGuard::~LivenessGuard()
{
    revoke();
}

bool LivenessGuard::post (std::function<void()> call)
{
    return juce::MessageManager::callAsync (
        [shared = state, call = std::move (call)]
        {
            // Held while the call runs, which makes revoke wait; a call must therefore not revoke
            // or destroy its own guard.
            const std::lock_guard<std::mutex> hold (shared->mutex);
            if (shared->alive)
                call();
        });
}

void LivenessGuard::revoke()
{
    const std::lock_guard<std::mutex> hold (state->mutex);
    state->alive = false;
}
