#include "GlossolariaAudioProcessorEditor.h"

GlossolariaAudioProcessorEditor::GlossolariaAudioProcessorEditor (juce::AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (300, 300);
}

void GlossolariaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (analysed ? juce::Colours::limegreen : juce::Colours::darkgreen);
    g.fillEllipse (270.0f, 270.0f, 16.0f, 16.0f);
}

void GlossolariaAudioProcessorEditor::showAnalysisState (bool hasPartials)
{
    analysed = hasPartials;
    repaint();
}
