#pragma once

#include "PendingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Streams a render into a WAV file that appears only once it is complete. Silence at the end is
    held back, so that the file ends where the sound does (but never before a given length). */
class WavWriter
{
public:
    WavWriter (const juce::File& destination, double sampleRate, int numChannels, int bitsPerSample);

    /** Opens the temporary file; one line saying why when the destination cannot be written. */
    juce::String open();

    /** Appends the first numSamples of every channel; false when the disk refuses them. */
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);

    /** Writes the held-back silence up to minimumLength, completes the file and moves it into place;
        one line saying why when that fails. */
    juce::String finish (juce::int64 minimumLength);

    /** The frames in the file after finish(). */
    juce::int64 getLength() const noexcept { return written; }

    /** The largest magnitude written. */
    float getPeak() const noexcept { return peak; }

private:
    bool writeSilence (juce::int64 frames);

    PendingFile file;
    double sampleRate;
    int numChannels, bitsPerSample;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 written = 0, heldSilence = 0;
    float peak = 0.0f;
};
