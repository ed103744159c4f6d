#include "RecordingPrompt.h"

bool RecordingPrompt::askOkCancel (const juce::String& title, const juce::String& message)
{
    questions.emplace_back (title, message);
    questionAsked.signal();
    while (holdQuestions && ! juce::Thread::currentThreadShouldExit())
        juce::Thread::sleep (1);
    return answer;
}

// It stands for a prompt that can ask: it asks, and keeps the notice it would give otherwise.
bool RecordingPrompt::askAboutRestoredLongSample (const juce::String& title, const juce::String& message, const juce::String& notice)
{
    notices.push_back (notice);
    return askOkCancel (title, message);
}
