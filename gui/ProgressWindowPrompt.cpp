/*
 * Shows an analysis job's progress, questions and failures in windows, or passes questions and
 * failures to a headless prompt when there is no screen. jobStarted() records the choice in
 * showsWindows, so it has to come before them. A question is posted to the message thread while
 * the calling thread blocks for the reply; asked from the message thread itself, it would keep its
 * own box from opening.
 */
#include "ProgressWindowPrompt.h"
#include "WindowSupport.h"

#include <chrono>
#include <future>

namespace
{
// Upper limit of one wait for the reply, and so roughly how late an exit request is noticed.
constexpr auto answerPoll = std::chrono::milliseconds (50);
} // namespace

ProgressWindowPrompt::ProgressWindowPrompt() : window (std::make_shared<ProgressWindow>())
{
}

ProgressWindowPrompt::~ProgressWindowPrompt()
{
    window->finished();
    // A ProgressWindow has to be destroyed on the message thread. There, or without a message
    // manager, it goes with this object; from another thread the pointer moves into a posted call.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;
    // Without a message loop the call is refused and the window goes here, where nothing can show it.
    juce::MessageManager::callAsync ([last = std::move (window)] {});
}

bool ProgressWindowPrompt::needsMessageThread() const
{
    return WindowSupport::canShowWindows();
}

void ProgressWindowPrompt::jobStarted (const juce::String& title)
{
    showsWindows = WindowSupport::canShowWindows();
    if (showsWindows)
        window->started (title);
}

void ProgressWindowPrompt::setStatus (const juce::String& text)
{
    window->setStatus (text);
}

bool ProgressWindowPrompt::askOkCancel (const juce::String& title, const juce::String& message)
{
    const auto answer = showsWindows ? ask (title, message) : Answer::noScreen;
    // Only noScreen goes on to the headless prompt; a Cancel in the box is final and returns
    // false.
    return answer == Answer::noScreen ? headless.askOkCancel (title, message) : answer == Answer::ok;
}

bool ProgressWindowPrompt::askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice)
{
    const auto answer = showsWindows ? ask (title, message) : Answer::noScreen;
    // The notice is used by the headless prompt alone; the box shows just title and message.
    return answer == Answer::noScreen ? headless.askAboutRestoredLongSample (title, message, notice) : answer == Answer::ok;
}

// The progress window steps aside while the question is open.
ProgressWindowPrompt::Answer ProgressWindowPrompt::ask (const juce::String& title, const juce::String& message)
{
    window->setAsking (true);
    const auto answer = waitForAnswer (title, message);
    window->setAsking (false);
    return answer;
}

// The box only captures what it owns, so it may outlive both the job and this prompt.
ProgressWindowPrompt::Answer ProgressWindowPrompt::waitForAnswer (const juce::String& title, const juce::String& message)
{
    auto answer = std::make_shared<std::promise<Answer>>();
    auto reply = answer->get_future();
    const bool posted = juce::MessageManager::callAsync (
        [answer, title, message]
        {
            // Checked again because this runs later, on the message thread, when the screen may be
            // gone since jobStarted().
            if (! WindowSupport::hasScreen())
            {
                answer->set_value (Answer::noScreen);
                return;
            }
            juce::NativeMessageBox::showOkCancelBox (
                juce::MessageBoxIconType::QuestionIcon, title, message, nullptr,
                juce::ModalCallbackFunction::create ([answer] (int result)
                                                     { answer->set_value (result != 0 ? Answer::ok : Answer::cancel); }));
        });
    // A refused call will never answer, so waiting for it would last until an exit request.
    if (! posted)
        return Answer::cancel;

    // An exit request (the job is being replaced or destroyed) counts as Cancel.
    while (reply.wait_for (answerPoll) != std::future_status::ready)
        if (juce::Thread::currentThreadShouldExit())
            return Answer::cancel;

    try
    {
        return reply.get();
    }
    catch (const std::future_error&)
    {
        return Answer::cancel; // the box went away unanswered
    }
}

void ProgressWindowPrompt::showFailure (const AnalysisFailure& failure)
{
    if (! showsWindows)
    {
        headless.showFailure (failure);
        return;
    }
    // Nobody waits for this call, so it holds its own copy of the failure and makes a new
    // HeadlessPrompt: this prompt may be gone by the time it runs.
    juce::MessageManager::callAsync (
        [failure]
        {
            if (WindowSupport::hasScreen())
                juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, AnalysisFailure::title(), failure.message());
            else
                HeadlessPrompt().showFailure (failure);
        });
}

void ProgressWindowPrompt::jobFinished()
{
    window->finished();
}
