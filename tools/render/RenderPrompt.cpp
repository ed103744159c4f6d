/*
 * Passes the analysis job's callbacks on to the progress display and answers its questions at
 * once, from the options, without waiting for input.
 */
#include "RenderPrompt.h"

RenderPrompt::RenderPrompt (ConsoleProgress& display, bool shouldLoadLongSamples)
    : progress (display),
      loadLongSamples (shouldLoadLongSamples)
{
}

void RenderPrompt::jobStarted (const juce::String&)
{
    // Clearing both here makes the notice that of the latest job alone.
    step = 0;
    lastNotice = {};
    progress.begin ("Analysing");
}

// The job reports its steps but not how far it is inside one.
void RenderPrompt::setStatus (const juce::String& text)
{
    // The count rises after use, so the three steps show 0, 1/3 and 2/3: a step counts once the
    // next one starts.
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

void RenderPrompt::jobFinished()
{
    progress.end();
}
