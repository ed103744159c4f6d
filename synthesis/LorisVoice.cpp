/*
 * Plays one note at a time from a synthesizer that startNote rewinds and retunes. renderNextBlock
 * pulls the sound in chunks through mix, or only counts a release down once the sound has ended.
 * tailOff carries the release between blocks: 0 means none is running, anything above is its
 * current gain. New sounds are built apart by prepare or prepareSharing and swapped in by commit.
 */
#include "LorisVoice.h"

#include "LorisSound.h"

#include <algorithm>
#include <cmath>

LorisVoice::LorisVoice() = default;

bool LorisVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<LorisSound*> (sound) != nullptr;
}

void LorisVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound*, int)
{
    velocity = static_cast<double> (noteVelocity);
    tailOff = 0.0;

    const double reference = samplePitchSource != nullptr ? samplePitchSource->getValue() : samplePitch;
    // Note 81 against a 440 Hz reference gives 2; note 69 against 220 Hz also gives 2. The
    // reference is read only here, so later changes leave a sounding note alone.
    const double newRatio = std::pow (2.0, (midiNoteNumber - 69) / 12.0) * 440.0 / reference;
    // reset takes the change from the previous ratio, so ratio must be updated after it: going
    // from 2 back to 1 passes 0.5.
    synthesizer.reset (newRatio / ratio);
    ratio = newRatio;
    isPlaying = true;
}

void LorisVoice::stopNote (float, bool allowTailOff)
{
    // A second stop during a release changes nothing; restarting would make the gain jump back to
    // 1.
    if (! allowTailOff)
        finishNote();
    else if (tailOff == 0.0)
        tailOff = 1.0;
}

void LorisVoice::pitchWheelMoved (int)
{
}

void LorisVoice::controllerMoved (int, int)
{
}

// The synthesizer renders the block in chunks; once the sound has ended, a release only counts down.
void LorisVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isPlaying)
        return;

    synthesizer.advance (numSamples);
    for (int done = 0; done < numSamples && isPlaying;)
    {
        const int count = std::min (chunkLength, numSamples - done);
        // The end of the sound does not end the note: without a release it stays held and silent
        // until stopNote.
        if (synthesizer.isFinished())
        {
            releaseSilently (numSamples - done);
            return;
        }
        mix (outputBuffer, startSample + done, count);
        done += count;
    }
}

void LorisVoice::mix (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    std::fill (chunk, chunk + numSamples, 0.0f);
    synthesizer.generate (chunk, numSamples);

    auto* const* channels = outputBuffer.getArrayOfWritePointers();
    const int numChannels = outputBuffer.getNumChannels();
    for (int k = 0; k < numSamples; ++k)
    {
        double sample = static_cast<double> (chunk[k]);
        // The first release sample still has gain 1. The gain falls to the floor on the 528th
        // decay (0.99^528 is about 0.00496), and that sample and the rest of the chunk are not
        // mixed.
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
            channels[channel][startSample + k] += value;
    }
}

// Silence needs no mixing: a running release just decays, sample for sample as it would over sound.
void LorisVoice::releaseSilently (int numSamples) noexcept
{
    for (int k = 0; k < numSamples && tailOff > 0.0; ++k)
    {
        tailOff *= releaseFactor;
        if (tailOff <= releaseFloor)
            finishNote();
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
    return VoiceContent (other.synthesizer.getTables(), synthesizer);
}

// A note sounding now goes on, with the synthesizer starting the new sound over.
void LorisVoice::commit (VoiceContent& content, double newSamplePitch) noexcept
{
    synthesizer.install (content.synthesis);
    // startNote divides by ratio, so it has to match the ratio 1 at which the new content starts.
    ratio = 1.0;
    samplePitch = newSamplePitch;
}

void LorisVoice::setPartials (double newSamplePitch, const Loris::PartialList& list)
{
    auto content = prepare (list);
    commit (content, newSamplePitch);
}

std::size_t LorisVoice::getNumPartials() const noexcept
{
    const auto& tables = synthesizer.getTables();
    return tables != nullptr ? tables->numRecords() : 0;
}

bool LorisVoice::sharesSoundWith (const LorisVoice& other) const noexcept
{
    // Compares identity, not contents: equal lists prepared separately do not count as shared.
    return synthesizer.getTables() == other.synthesizer.getTables();
}

void LorisVoice::finishNote() noexcept
{
    // Clearing isPlaying stops the loop in renderNextBlock, and clearCurrentNote makes the voice
    // free for a new note.
    isPlaying = false;
    tailOff = 0.0;
    clearCurrentNote();
}
