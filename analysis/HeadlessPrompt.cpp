/*
 * Stands in for a user: questions are answered at once, and text goes to stderr.
 */
#include "HeadlessPrompt.h"

#include <iostream>

HeadlessPrompt::HeadlessPrompt (bool shouldLoadLongSamples) : loadLongSamples (shouldLoadLongSamples)
{
}

bool HeadlessPrompt::askOkCancel (const juce::String&, const juce::String&)
{
    return loadLongSamples;
}

bool HeadlessPrompt::askAboutRestoredLongSample (const juce::String&, const juce::String&, const juce::String& notice)
{
    std::cerr << notice << std::endl;
    // loadLongSamples is not consulted here, so the sample loads even when that is false.
    return true;
}

void HeadlessPrompt::showFailure (const AnalysisFailure& failure)
{
    std::cerr << AnalysisFailure::title() << ' ' << failure.message();
    // For this kind message() is the bare apology, so the reason is added here.
    if (failure.what == AnalysisFailure::What::declined)
        std::cerr << " The sample was declined for its length: it is longer than " << longSampleSeconds
                  << " seconds, and without a display nobody can agree to load it.";
    std::cerr << std::endl;
}
