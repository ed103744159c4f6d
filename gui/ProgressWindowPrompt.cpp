#include "ProgressWindowPrompt.h"

#include <chrono>
#include <future>

namespace
{
constexpr int refreshMilliseconds = 100;
constexpr auto answerPoll = std::chrono::milliseconds (50);
} // namespace

ProgressWindowPrompt::~ProgressWindowPrompt()
{
    stopTimer();
    closeWindow();
}

void ProgressWindowPrompt::jobStarted (const juce::String& title)
{
    const juce::ScopedLock sl (lock);
    windowTitle = title;
    status.clear();
    running = true;
    startTimer (refreshMilliseconds);
}

void ProgressWindowPrompt::setStatus (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    status = text;
}

void ProgressWindowPrompt::jobFinished()
{
    const juce::ScopedLock sl (lock);
    running = false;
}

bool ProgressWindowPrompt::askOkCancel (const juce::String& title, const juce::String& message)
{
    setAsking (true);
    const bool ok = waitForAnswer (title, message);
    setAsking (false);
    return ok;
}

// The box only captures what it owns, so it may outlive both the job and this prompt.
bool ProgressWindowPrompt::waitForAnswer (const juce::String& title, const juce::String& message)
{
    auto answer = std::make_shared<std::promise<bool>>();
    auto reply = answer->get_future();
    const bool posted = juce::MessageManager::callAsync ([answer, title, message]
    {
        juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, nullptr,
                                                 juce::ModalCallbackFunction::create ([answer] (int result)
                                                 {
                                                     answer->set_value (result != 0);
                                                 }));
    });
    if (! posted)
        return false;

    // An exit request (the job is being replaced or destroyed) counts as Cancel.
    while (reply.wait_for (answerPoll) != std::future_status::ready)
        if (juce::Thread::currentThreadShouldExit())
            return false;

    try
    {
        return reply.get();
    }
    catch (const std::future_error&)
    {
        return false; // the box went away unanswered
    }
}

void ProgressWindowPrompt::showWarning (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync ([title, message]
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    });
}

void ProgressWindowPrompt::setAsking (bool isAsking)
{
    const juce::ScopedLock sl (lock);
    asking = isAsking;
}

void ProgressWindowPrompt::timerCallback()
{
    juce::String title, text;
    bool jobRunning, showWindow;
    {
        const juce::ScopedLock sl (lock);
        title = windowTitle;
        text = status;
        jobRunning = running;
        showWindow = running && ! asking;
        // Stopped under the lock, so a run that starts meanwhile restarts the timer after this.
        if (! jobRunning)
            stopTimer();
    }

    // Only the topmost modal window takes input: a window opened over the question would block it.
    if (! showWindow)
    {
        closeWindow();
        return;
    }

    if (window == nullptr)
        openWindow (title);
    window->setMessage (text);
}

void ProgressWindowPrompt::openWindow (const juce::String& title)
{
    window.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));
    window->setEscapeKeyCancels (false);
    window->enterModalState();
}

void ProgressWindowPrompt::closeWindow()
{
    if (window == nullptr)
        return;
    window->exitModalState (0);
    window.reset();
}
