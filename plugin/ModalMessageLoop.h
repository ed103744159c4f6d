#pragma once

#include <functional>

/** Waits on the message thread while the message loop goes on, as a modal window's loop does: the
    job's progress window and questions stay live, and the caller returns with the job's result.

    On Windows a host calls the plug-in on its own UI thread, which is the plug-in's message thread,
    and expects a restore to return with its sound. Elsewhere the formats run a message thread of
    their own that hosts never call on, and there is nothing to wait for here. */
class ModalMessageLoop
{
public:
    /** True where a call on the message thread may wait this way. */
    static bool isAvailable() noexcept;

    /** Dispatches the message thread's messages until done() is true; done() is asked between
        messages and at least every few milliseconds. Message thread only. */
    static void runUntil (const std::function<bool()>& done);
};
