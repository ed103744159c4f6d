#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The analysis job's progress window: opened, updated and closed by a timer on the message
    thread from what the job's thread reports. Destroy it on the message thread. */
class ProgressWindow : private juce::Timer
{
public:
    ProgressWindow() = default;
    ~ProgressWindow() override;

    /** A run has begun: the window appears with this title. Any thread. */
    void started (const juce::String& title);
    /** Replaces the status line. Any thread. */
    void setStatus (const juce::String& text);
    /** While a question is asked the window steps aside, since only the topmost modal window
        takes input. Any thread. */
    void setAsking (bool isAsking);
    /** The run has ended: the window goes away. Any thread. */
    void finished();

private:
    void timerCallback() override;
    void openWindow (const juce::String& title);
    void closeWindow();

    juce::CriticalSection lock;
    juce::String windowTitle;
    juce::String status;
    bool running = false;
    bool asking = false;
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindow)
};
