#pragma once

#include "RealtimeSynthesizer.h"
#include "VoiceContent.h"

#include "loris/PartialList.h"
#include "parameters/Parameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

/** Plays the analysed sound transposed to a note, at a gain equal to the note velocity, adding the
    same mono signal to every output channel; a release fades it out exponentially. */
class LorisVoice : public juce::SynthesiserVoice
{
public:
    /** Gain factor applied per output sample during a release. */
    static constexpr double releaseFactor = 0.99;

    /** The release ends once its gain falls to this or below. */
    static constexpr double releaseFloor = 0.005;

    /** Sample pitch (Hz) assumed until the first install. */
    static constexpr double defaultSamplePitch = 440.0;

    /** Samples the voice synthesises at a time before it mixes them into the output. */
    static constexpr int chunkLength = 256;

    /** An idle voice with no partials: notes play silence until the first install. */
    LorisVoice();

    /** True exactly for a LorisSound. */
    bool canPlaySound (juce::SynthesiserSound* sound) override;

    /** Rewinds to the start of the sound, transposed by the note's frequency over the sample pitch. */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;

    /** Starts the release (once) with tail-off, otherwise ends the note at once. */
    void stopNote (float velocity, bool allowTailOff) override;

    /** Ignored. */
    void pitchWheelMoved (int newPitchWheelValue) override;

    /** Ignored. */
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    using juce::SynthesiserVoice::renderNextBlock;

    /** Adds the next numSamples of the note, from startSample on, to every channel. */
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    /** Synthesises at the host's rate from now on (allocates: not on the audio thread). */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Builds a sound's tables from a list and this voice's content for it, without touching the voice (allocates). */
    VoiceContent prepare (const Loris::PartialList& list) const;

    /** Builds this voice's content for the sound another voice holds, sharing that voice's tables,
        without touching either voice (allocates). The other voice must have had a sound installed. */
    VoiceContent prepareSharing (const LorisVoice& other) const;

    /** Takes over prepared content in constant time at ratio 1 with the given sample pitch (Hz);
        the previous content is left in content, to be freed by its owner. */
    void commit (VoiceContent& content, double newSamplePitch) noexcept;

    /** Prepares and commits a list in one go. */
    void setPartials (double newSamplePitch, const Loris::PartialList& list);

    /** Pitch (Hz) of the analysed sample, as given at the last install. */
    double getSamplePitch() const noexcept { return samplePitch; }

    /** Makes every later note read its transposition reference from parameter (kept alive by the
        caller) instead of the pitch given at install; null goes back to that pitch. */
    void followSamplePitch (const veldrin::Parameter* parameter) noexcept { samplePitchSource = parameter; }

    /** Number of partials of the sound this voice holds. */
    std::size_t getNumPartials() const noexcept;

    /** True when both voices hold the very same tables. */
    bool sharesSoundWith (const LorisVoice& other) const noexcept;

private:
    void finishNote() noexcept;
    void mix (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;
    void releaseSilently (int numSamples) noexcept;

    double velocity = 0.0;
    double tailOff = 0.0;
    double ratio = 1.0;
    bool isPlaying = false;
    double samplePitch = defaultSamplePitch;
    const veldrin::Parameter* samplePitchSource = nullptr;
    RealtimeSynthesizer synthesizer;
    float chunk[chunkLength] = {};
};
