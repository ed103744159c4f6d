#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Fixture sample files written with JUCE's own writers. */
namespace samplefiles
{
using Channels = std::vector<std::vector<float>>;

/** Writes equally long channels in the format the file's extension names (.wav, .aif, .flac, .ogg);
    32 bits per sample writes floats. Returns the file. */
juce::File write (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample);

/** frames samples of amplitude * sin (2 pi frequency t). */
std::vector<float> sine (double frequency, double sampleRate, int frames, float amplitude = 0.5f);
} // namespace samplefiles
