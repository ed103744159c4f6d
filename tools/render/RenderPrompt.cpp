#include "RenderPrompt.h"

RenderPrompt::RenderPrompt (ConsoleProgress& display, bool shouldLoadLongSamples)
    : progress (display),
      loadLongSamples (shouldLoadLongSamples)
{
}

void RenderPrompt::jobStarted (const juce::String&)
{
    step = 0;
    lastWarning = {};
    lastCause = {};
    lastNotice = {};
    progress.begin ("Analysing");
}

// The job reports its steps but not how far it is inside one.
void RenderPrompt::setStatus (const juce::String& text)
{
    progress.update (static_cast<double> (step++) / steps, text);
}

bool RenderPrompt::askOkCancel (const juce::String&, const juce::String&)
{
    return loadLongSamples;
}

bool RenderPrompt::askAboutRestoredLongSample (const juce::String&, const juce::String&, const juce::String& notice)
{
    lastNotice = notice;
    return true;
}

void RenderPrompt::showWarning (const juce::String&, const juce::String& message)
{
    const auto oneLine = [] (const juce::String& text) { return text.replaceCharacters ("\r\n", "  ").trim(); };
    lastWarning = oneLine (message);
    lastCause = oneLine (message.fromFirstOccurrenceOf ("\n", false, false));
}

void RenderPrompt::jobFinished()
{
    progress.end();
}
