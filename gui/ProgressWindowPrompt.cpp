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

// The box only captures what it owns, so it may outlive both the job and this prompt.
bool ProgressWindowPrompt::askOkCancel (const juce::String& title, const juce::String& message)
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

void ProgressWindowPrompt::timerCallback()
{
    juce::String title, text;
    bool jobRunning;
    {
        const juce::ScopedLock sl (lock);
        title = windowTitle;
        text = status;
        jobRunning = running;
        // Stopped under the lock, so a run that starts meanwhile restarts the timer after this.
        if (! jobRunning)
            stopTimer();
    }

    if (! jobRunning)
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
