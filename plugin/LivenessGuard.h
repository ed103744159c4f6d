#pragma once

#include <functional>
#include <memory>
#include <mutex>

/** Posts calls to the message thread that run only while their owner lives. The owner revokes
    the guard (on any thread) before the state those calls use goes; a call already running on
    the message thread finishes first, and none runs afterwards. */
class LivenessGuard
{
public:
    LivenessGuard() = default;
    ~LivenessGuard();
    LivenessGuard (const LivenessGuard&) = delete;
    LivenessGuard& operator= (const LivenessGuard&) = delete;

    /** Runs call on the message thread unless the guard is revoked first; false when there is no
        message loop to take it. Any thread. */
    bool post (std::function<void()> call);

    /** Stops every posted call that has not started; waits for one that is running. */
    void revoke();

private:
    struct State
    {
        std::mutex mutex;
        bool alive = true;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};
