#pragma once

#include "VeldrinPluginBase.h"
#include "parameters/ParameterObserver.h"

/** The instrument: four parameters, state, and (once analysed) the resynthesised sample played from MIDI. */
class GlossolariaAudioProcessor : public VeldrinPluginBase,
                                  public veldrin::ParameterObserver
{
public:
    GlossolariaAudioProcessor();
    ~GlossolariaAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using VeldrinPluginBase::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isRealtimePriority() const override { return true; }
    void onParameterUpdated (const veldrin::Parameter*) override {}

    /** The host's sample rate; 44100 until the host prepares playback. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlossolariaAudioProcessor)
};
