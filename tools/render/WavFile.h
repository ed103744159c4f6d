#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes audio to a 24-bit WAV file, replacing any file of that name. */
class WavFile
{
public:
    /** False when the file cannot be written. */
    static bool write (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);
};
