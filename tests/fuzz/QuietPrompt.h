#pragma once

#include "analysis/AnalysisPrompt.h"

/** Answers no question and shows nothing: a fuzzing run reads thousands of refused files. */
class QuietPrompt : public AnalysisPrompt
{
public:
    void jobStarted (const juce::String&) override { }
    void setStatus (const juce::String&) override { }
    bool askOkCancel (const juce::String&, const juce::String&) override { return false; }
    bool askAboutRestoredLongSample (const juce::String&, const juce::String&, const juce::String&) override { return false; }
    void showFailure (const AnalysisFailure&) override { }
    void jobFinished() override { }
};
