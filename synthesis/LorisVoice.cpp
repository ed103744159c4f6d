#include "LorisVoice.h"

#include "LorisSound.h"

#include <cmath>

LorisVoice::LorisVoice()
    : synthesizer (buffer)
{
}

bool LorisVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<LorisSound*> (sound) != nullptr;
}

void LorisVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound*, int)
{
    playPos = 0;
    velocity = static_cast<double> (noteVelocity);
    tailOff = 0.0;

    const double reference = samplePitchSource != nullptr ? samplePitchSource->getValue() : samplePitch;
    const double newRatio = std::pow (2.0, (midiNoteNumber - 69) / 12.0) * 440.0 / reference;
    synthesizer.reset (newRatio / ratio);
    ratio = newRatio;
    isPlaying = true;
}

void LorisVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
        finishNote();
    else if (tailOff == 0.0)
        tailOff = 1.0;
}

void LorisVoice::pitchWheelMoved (int) {}

void LorisVoice::controllerMoved (int, int) {}

// Every buffer sample below the synthesizer's total is complete once it has rendered the block,
// and the read position grows with that total, so each sample read here is finished.
void LorisVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isPlaying)
        return;

    synthesizer.render (numSamples);

    auto* const* channels = outputBuffer.getArrayOfWritePointers();
    const int numChannels = outputBuffer.getNumChannels();
    for (int position = startSample; position < startSample + numSamples; ++position)
    {
        double sample = bufferSample();
        if (tailOff > 0.0)
        {
            sample *= tailOff;
            tailOff *= releaseFactor;
            if (tailOff <= releaseFloor)
            {
                finishNote();
                return;
            }
        }

        const auto value = static_cast<float> (velocity * sample);
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][position] += value;
        ++playPos;
    }
}

// JUCE hands a freshly added voice its synthesiser's rate, which is 0 until one is set.
void LorisVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    if (newRate > 0.0)
        synthesizer.setSampleRate (newRate);
}

VoiceContent LorisVoice::prepare (const Loris::PartialList& list) const
{
    return VoiceContent (list, synthesizer);
}

VoiceContent LorisVoice::prepareSharing (const LorisVoice& other) const
{
    return VoiceContent (other.partials, other.synthesizer.getTables(), synthesizer);
}

// A note sounding now keeps its read position while the synthesizer starts the new sound over.
void LorisVoice::commit (VoiceContent& content, double newSamplePitch) noexcept
{
    partials.swap (content.partials);
    synthesizer.install (content.synthesis);
    ratio = 1.0;
    samplePitch = newSamplePitch;
}

void LorisVoice::setPartials (double newSamplePitch, const Loris::PartialList& list)
{
    auto content = prepare (list);
    commit (content, newSamplePitch);
}

bool LorisVoice::sharesSoundWith (const LorisVoice& other) const noexcept
{
    return partials == other.partials && synthesizer.getTables() == other.synthesizer.getTables();
}

void LorisVoice::finishNote() noexcept
{
    isPlaying = false;
    tailOff = 0.0;
    playPos = 0;
    clearCurrentNote();
}

double LorisVoice::bufferSample() const noexcept
{
    return playPos < buffer.size() ? buffer[playPos] : 0.0;
}
