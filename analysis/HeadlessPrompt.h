#pragma once

#include "AnalysisPrompt.h"

/** The prompt for hosts without a display: no window, failures on stderr in one line, a fixed answer
    to questions. A declined sample is said to be declined for its length. A long sample of a
    restored state is loaded, with a notice on stderr. */
class HeadlessPrompt : public AnalysisPrompt
{
public:
    /** With loadLongSamples false, the long-sample question is answered with Cancel. */
    explicit HeadlessPrompt (bool loadLongSamples = false);

    /** Sets the answer to the long-sample question: true loads, false cancels. */
    void setLoadLongSamples (bool shouldLoad) noexcept { loadLongSamples = shouldLoad; }

    void jobStarted (const juce::String&) override { }
    void setStatus (const juce::String&) override { }
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice) override;
    void showFailure (const AnalysisFailure& failure) override;
    void jobFinished() override { }

private:
    bool loadLongSamples;
};
