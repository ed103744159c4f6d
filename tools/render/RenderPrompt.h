#pragma once

#include "ConsoleProgress.h"
#include "analysis/AnalysisPrompt.h"

/** How the analysis job talks to the render tool's user: its steps go to the progress display, the
    long-sample question has the answer of --allow-long, and warnings are kept for the one error line.
    A long sample of a restored state is loaded, and the notice that says so is kept. */
class RenderPrompt : public AnalysisPrompt
{
public:
    RenderPrompt (ConsoleProgress& progress, bool loadLongSamples);

    void jobStarted (const juce::String& title) override;
    void setStatus (const juce::String& text) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    void jobFinished() override;

    /** The last warning of the job, on one line; empty if it gave none. */
    juce::String getLastWarning() const { return lastWarning; }

    /** What failed, as the last warning's lines after its first say, on one line; empty if they say nothing. */
    juce::String getLastCause() const { return lastCause; }

    /** The notice of the job's last run about a long sample it loaded without asking; empty if none. */
    juce::String getLastNotice() const { return lastNotice; }

private:
    static constexpr int steps = 3; // reading, analysing, labelling

    ConsoleProgress& progress;
    const bool loadLongSamples;
    int step = 0;
    juce::String lastWarning, lastCause;
    juce::String lastNotice;
};
