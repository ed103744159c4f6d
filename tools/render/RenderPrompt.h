#pragma once

#include "ConsoleProgress.h"
#include "analysis/AnalysisPrompt.h"

/** How the analysis job talks to the render tool's user: its steps go to the progress display and the
    long-sample question has the answer of --allow-long. A failure is left to the session, which words
    it from the job's result in its one error line. A long sample of a restored state is loaded, and
    the notice that says so is kept. */
class RenderPrompt : public AnalysisPrompt
{
public:
    RenderPrompt (ConsoleProgress& progress, bool loadLongSamples);

    void jobStarted (const juce::String& title) override;
    void setStatus (const juce::String& text) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice) override;
    void showFailure (const AnalysisFailure&) override { }
    void jobFinished() override;

    /** The notice of the job's last run about a long sample it loaded without asking; empty if none. */
    juce::String getLastNotice() const { return lastNotice; }

private:
    static constexpr int steps = 3; // reading, analysing, labelling

    ConsoleProgress& progress;
    const bool loadLongSamples;
    int step = 0;
    juce::String lastNotice;
};
