#pragma once

#include "analysis/AnalysisPrompt.h"
#include "CompletionEvent.h"

#include <utility>
#include <vector>

/** A prompt that records what the job shows and answers questions as configured.
    Read it only after the run has ended. */
class RecordingPrompt : public AnalysisPrompt
{
public:
    using Box = std::pair<juce::String, juce::String>;

    bool answer = false; ///< reply to every question
    bool holdQuestions = false; ///< keep the question open until the job is asked to stop
    CompletionEvent questionAsked;
    juce::String awaitedStatus; ///< statusShown is signalled when the job shows this status
    CompletionEvent statusShown;

    std::vector<juce::String> startedTitles;
    std::vector<juce::String> statuses;
    std::vector<Box> questions;
    std::vector<AnalysisFailure> failures;
    std::vector<Box> warnings; ///< the failures as the warning box shows them
    std::vector<juce::String> notices;
    int finishedRuns = 0;

    void jobStarted (const juce::String& title) override { startedTitles.push_back (title); }
    void setStatus (const juce::String& text) override
    {
        statuses.push_back (text);
        if (text == awaitedStatus)
            statusShown.signal();
    }
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice) override;
    void showFailure (const AnalysisFailure& failure) override
    {
        failures.push_back (failure);
        warnings.emplace_back (AnalysisFailure::title(), failure.message());
    }
    void jobFinished() override { ++finishedRuns; }
};
