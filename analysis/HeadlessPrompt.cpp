#include "HeadlessPrompt.h"

#include <iostream>

HeadlessPrompt::HeadlessPrompt (bool shouldLoadLongSamples) : loadLongSamples (shouldLoadLongSamples)
{
}

bool HeadlessPrompt::askOkCancel (const juce::String&, const juce::String&)
{
    declinedLongSample = ! loadLongSamples;
    return loadLongSamples;
}

bool HeadlessPrompt::askAboutRestoredLongSample (const juce::String&, const juce::String&, const juce::String& notice)
{
    std::cerr << notice << std::endl;
    return true;
}

void HeadlessPrompt::showWarning (const juce::String& title, const juce::String& message)
{
    std::cerr << title << ' ' << message;
    if (declinedLongSample)
        std::cerr << " The sample was declined for its length: it is longer than " << longSampleSeconds
                  << " seconds, and without a display nobody can agree to load it.";
    std::cerr << std::endl;
    declinedLongSample = false;
}
