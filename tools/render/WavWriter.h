#pragma once

#include "PendingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Streams a render into a WAV file that appears only once it is complete, scaled by a gain. Silence
    at the end is held back, so that the file ends where the sound does (but never before a given
    length). */
class WavWriter
{
public:
    WavWriter (const juce::File& destination, double sampleRate, int numChannels, int bitsPerSample);

    /** Opens the temporary file; one line saying why when the destination cannot be written. */
    juce::String open();

    /** Scales everything written from now on by this factor. */
    void setGain (float newGain) noexcept { gain = newGain; }

    /** Appends the first numSamples of every channel; false when the disk refuses them. */
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);

    /** Writes the held-back silence up to minimumLength, completes the file and moves it into place;
        one line saying why when that fails. */
    juce::String finish (juce::int64 minimumLength);

    /** The frames in the file after finish(). */
    juce::int64 getLength() const noexcept { return written; }

    /** The largest magnitude written, after the gain. */
    float getPeak() const noexcept { return peak; }

    /** The samples beyond full scale that an integer format had to clip (none in a float file). */
    juce::int64 getClipped() const noexcept { return clipped; }

private:
    const juce::AudioBuffer<float>& scaled (const juce::AudioBuffer<float>& audio, int numSamples);
    void measure (const juce::AudioBuffer<float>& audio, int numSamples);
    bool writeSilence (juce::int64 frames);

    PendingFile file;
    double sampleRate;
    int numChannels, bitsPerSample;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> scratch;
    float gain = 1.0f;
    juce::int64 written = 0, heldSilence = 0, clipped = 0;
    float peak = 0.0f;
};
