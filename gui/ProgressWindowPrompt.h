#pragma once

#include "analysis/AnalysisPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The analysis job's prompt for a host with a display: a small progress window with the status
    text, an OK/Cancel box for questions and an asynchronous warning box. All GUI work happens on the
    message thread; only the job's thread ever waits (for an answer), the message thread never does.
    Create and destroy it on the message thread. */
class ProgressWindowPrompt : public AnalysisPrompt,
                             private juce::Timer
{
public:
    ProgressWindowPrompt() = default;
    ~ProgressWindowPrompt() override;

    void jobStarted (const juce::String& title) override;
    void setStatus (const juce::String& text) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    void jobFinished() override;

private:
    void timerCallback() override;
    void setAsking (bool isAsking);
    bool waitForAnswer (const juce::String& title, const juce::String& message);
    void openWindow (const juce::String& title);
    void closeWindow();

    juce::CriticalSection lock;
    juce::String windowTitle;
    juce::String status;
    bool running = false;
    bool asking = false;
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindowPrompt)
};
