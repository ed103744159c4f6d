#include "GlossolariaAudioProcessor.h"

#include "gui/GlossolariaAudioProcessorEditor.h"
#include "loris/Resampler.h"
#include "parameters/BooleanParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"
#include "synthesis/LorisSound.h"
#include "synthesis/LorisVoice.h"

GlossolariaAudioProcessor::GlossolariaAudioProcessor()
{
    parameterSet.add (new veldrin::FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    parameterSet.add (new veldrin::FrequencyParameter ("Frequency Resolution", 30.0, 10000.0, 40.0));
    parameterSet.add (new veldrin::StringParameter ("Last Sample Path", ""));
    parameterSet.add (new veldrin::BooleanParameter ("Reverse"));
    parameterSet.enableDirectDispatch();
    publishParametersToHost();

    // The voices synthesise at the stored rate until the host prepares playback.
    synth.setCurrentPlaybackSampleRate (sampleRate);
    for (int index = 0; index < numVoices; ++index)
        synth.addVoice (new LorisVoice());
    synth.addSound (new LorisSound());
}

GlossolariaAudioProcessor::~GlossolariaAudioProcessor() = default;

const juce::String GlossolariaAudioProcessor::getName() const
{
    return "Glossolaria";
}

// The voices' content is built for one rate, so a new rate gives them the master list again.
// No audio runs during prepareToPlay, so nothing waits for the callback lock here.
void GlossolariaAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    const bool rateChanged = newSampleRate != sampleRate;
    sampleRate = newSampleRate;
    VeldrinPluginBase::prepareToPlay (newSampleRate, samplesPerBlock);
    synth.setCurrentPlaybackSampleRate (newSampleRate);
    quantizePartials (newSampleRate);
    if (rateChanged)
        reinstallPartials();
}

void GlossolariaAudioProcessor::releaseResources()
{
    VeldrinPluginBase::releaseResources();
}

void GlossolariaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    VeldrinPluginBase::processBlock (buffer, midi);

    for (int channel = 0; channel < getTotalNumInputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* GlossolariaAudioProcessor::createEditor()
{
    return new GlossolariaAudioProcessorEditor (*this);
}

void GlossolariaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    VeldrinPluginBase::setStateInformation (data, sizeInBytes);
}

void GlossolariaAudioProcessor::installPartials (Loris::PartialList result)
{
    partials.clear();
    partials.swap (result);
    quantizePartials (sampleRate);

    const double samplePitch = currentSamplePitch();
    const int count = synth.getNumVoices();
    for (int index = 0; index < count; ++index)
        if (auto* voice = lorisVoice (index))
            installInto (*voice, samplePitch);
}

void GlossolariaAudioProcessor::quantizePartials (double rate)
{
    Loris::Resampler resampler (1.0 / rate);
    resampler.setPhaseCorrect (true);
    for (auto& partial : partials)
        resampler.quantize (partial);
}

void GlossolariaAudioProcessor::reinstallPartials()
{
    const int count = synth.getNumVoices();
    for (int index = 0; index < count; ++index)
        if (auto* voice = lorisVoice (index))
            installInto (*voice, voice->getSamplePitch());
}

// Voices are installed in index order: the first builds the sound from the master list and the
// others share it. Content is built without any lock; the audio thread is held off only for the
// constant-time commit, and the voice's previous content is freed once the lock is released.
void GlossolariaAudioProcessor::installInto (LorisVoice& voice, double samplePitch)
{
    auto* const first = lorisVoice (0);
    auto content = first == nullptr || first == &voice ? voice.prepare (partials) : voice.prepareSharing (*first);
    const juce::ScopedLock lock (getCallbackLock());
    voice.commit (content, samplePitch);
}

LorisVoice* GlossolariaAudioProcessor::lorisVoice (int index) const
{
    return dynamic_cast<LorisVoice*> (synth.getVoice (index));
}

double GlossolariaAudioProcessor::currentSamplePitch() const
{
    return parameterSet.get ("Sample Pitch")->getValue();
}
