#include "GlossolariaAudioProcessorEditor.h"

GlossolariaAudioProcessorEditor::GlossolariaAudioProcessorEditor (juce::AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (300, 300);
}

void GlossolariaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
