#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The instrument's window: a fixed 300 x 300 editor. */
class GlossolariaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit GlossolariaAudioProcessorEditor (juce::AudioProcessor& owner);

    void paint (juce::Graphics& g) override;

    /** Lights the indicator when the instrument holds analysed partials. */
    void showAnalysisState (bool hasPartials);

private:
    bool analysed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlossolariaAudioProcessorEditor)
};
