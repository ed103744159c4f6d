#include "ModalMessageLoop.h"

#include <juce_events/juce_events.h>

#if JUCE_WINDOWS
#define NOMINMAX
#include <windows.h>
#endif

// JUCE's own dispatch of one message, the one its file chooser waits with: it hands the queue's
// messages to JUCE and keeps input away from windows that a modal component blocks.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// The job's end is not a message: how long an idle loop sleeps before it asks again.
constexpr int idleMilliseconds = 5;

void waitForMessages()
{
#if JUCE_WINDOWS
    MsgWaitForMultipleObjectsEx (0, nullptr, idleMilliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
#else
    juce::Thread::sleep (idleMilliseconds);
#endif
}
} // namespace

bool ModalMessageLoop::isAvailable() noexcept
{
#if JUCE_WINDOWS
    return true;
#else
    return false;
#endif
}

void ModalMessageLoop::runUntil (const std::function<bool()>& done)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    while (! done())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            waitForMessages();
}
