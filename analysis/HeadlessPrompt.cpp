#include "HeadlessPrompt.h"

#include <iostream>

HeadlessPrompt::HeadlessPrompt (bool shouldLoadLongSamples)
    : loadLongSamples (shouldLoadLongSamples)
{
}

bool HeadlessPrompt::askOkCancel (const juce::String&, const juce::String&)
{
    return loadLongSamples;
}

void HeadlessPrompt::showWarning (const juce::String& title, const juce::String& message)
{
    std::cerr << title << ' ' << message << std::endl;
}
