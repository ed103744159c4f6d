#pragma once

#include "AnalysisFailure.h"

#include <juce_core/juce_core.h>

/** How the analysis job talks to the user. Every call comes from the job's thread. */
class AnalysisPrompt
{
public:
    /** Samples longer than this (seconds) are loaded only when the user agrees. */
    static constexpr double longSampleSeconds = 20.0;

    virtual ~AnalysisPrompt() = default;

    /** True when the prompt shows windows now, on the message thread: a run started there must not
        be waited for there. */
    virtual bool needsMessageThread() const { return false; }

    /** A run has begun; a progress window may appear with this title. */
    virtual void jobStarted (const juce::String& title) = 0;

    /** Replaces the one-line status text of the running job. */
    virtual void setStatus (const juce::String& text) = 0;

    /** Asks an OK/Cancel question; may block the job's thread until answered. True means OK. */
    virtual bool askOkCancel (const juce::String& title, const juce::String& message) = 0;

    /** Asks whether to load a long sample that a restored state names: the state was saved with it.
        A prompt that can ask asks as askOkCancel does; one that cannot says notice in one line and
        loads it. True loads it. */
    virtual bool askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice) = 0;

    /** Tells the user why the run made no sound, without waiting for them to dismiss it. */
    virtual void showFailure (const AnalysisFailure& failure) = 0;

    /** The run has ended; a progress window should go away. */
    virtual void jobFinished() = 0;
};
