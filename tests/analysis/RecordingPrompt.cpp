#include "RecordingPrompt.h"

bool RecordingPrompt::askOkCancel (const juce::String& title, const juce::String& message)
{
    questions.emplace_back (title, message);
    questionAsked.signal();
    while (holdQuestions && ! juce::Thread::currentThreadShouldExit())
        juce::Thread::sleep (1);
    return answer;
}
