#pragma once

#include "VeldrinPluginBase.h"
#include "loris/PartialList.h"
#include "parameters/ParameterObserver.h"
#include "synthesis/GlossolariaSynthesiser.h"

class LorisVoice;

/** The instrument: four parameters, state, and (once analysed) the resynthesised sample played from MIDI. */
class GlossolariaAudioProcessor : public VeldrinPluginBase,
                                  public veldrin::ParameterObserver
{
public:
    /** Number of voices of the synthesiser. */
    static constexpr int numVoices = 16;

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

    /** Makes result the master list, quantised to the host's rate, and gives every voice its own copy
        with the current "Sample Pitch". Not on the audio thread; audio waits only while a voice
        takes its prepared copy over. */
    void installPartials (Loris::PartialList result);

    /** Moves every breakpoint time of the master list onto a whole multiple of 1 / rate (rate > 0). */
    void quantizePartials (double rate);

    /** True when the master list holds at least one partial. */
    bool hasPartials() const noexcept { return ! partials.empty(); }

    /** The master list of analysed partials. */
    const Loris::PartialList& getPartials() const noexcept { return partials; }

    /** The host's sample rate; 44100 until the host prepares playback. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void reinstallPartials();
    void installInto (LorisVoice& voice, double samplePitch);
    LorisVoice* lorisVoice (int index) const;
    double currentSamplePitch() const;

    Loris::PartialList partials;
    GlossolariaSynthesiser synth;
    double sampleRate = 44100.0;
    // The analysis job, its completion event and the audio format manager follow here, in this order.

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlossolariaAudioProcessor)
};
