#pragma once

#include "ProgressWindow.h"
#include "analysis/AnalysisPrompt.h"
#include "analysis/HeadlessPrompt.h"

#include <atomic>
#include <memory>

/** The analysis job's prompt in a plug-in. Each run decides whether it may show windows: with
    a display, a progress window, an OK/Cancel box for questions and a warning box, all on the
    message thread whichever thread started the run (only the job's thread ever waits, for an
    answer); without one, the headless prompt. Any thread may create and destroy it. */
class ProgressWindowPrompt : public AnalysisPrompt
{
public:
    ProgressWindowPrompt();
    ~ProgressWindowPrompt() override;

    bool needsMessageThread() const override;
    void jobStarted (const juce::String& title) override;
    void setStatus (const juce::String& text) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice) override;
    void showFailure (const AnalysisFailure& failure) override;
    void jobFinished() override;

private:
    enum class Answer
    {
        ok,
        cancel,
        noScreen
    };
    Answer ask (const juce::String& title, const juce::String& message);
    Answer waitForAnswer (const juce::String& title, const juce::String& message);

    // Shared with the message thread, which lets it go last: a host may destroy the prompt elsewhere.
    std::shared_ptr<ProgressWindow> window;
    HeadlessPrompt headless;
    std::atomic<bool> showsWindows { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindowPrompt)
};
