#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/** Fixture sample files written with JUCE's own writers. */
namespace samplefiles
{
using Channels = std::vector<std::vector<float>>;

/** Writes equally long channels in the format the file's extension names (.wav, .aif, .flac, .ogg);
    32 bits per sample writes floats. Returns the file. */
juce::File write (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample);

/** Overwrites bytes of the file, starting offset bytes after the first occurrence of the
    four-character chunk id. Returns the file. */
juce::File patch (const juce::File& file, const char* chunk, std::size_t offset, const std::vector<unsigned char>& bytes);

/** The low `bytes` bytes of value, least significant first. */
std::vector<unsigned char> littleEndian (std::uint32_t value, int bytes);

/** Makes the header of a mono 16-bit WAV, of an AIFF (at most 2^32 - 1) or of a FLAC file claim this many
    sample frames. Returns the file. */
juce::File claimFrames (const juce::File& file, juce::int64 frames);

/** A named pipe at the file's path that nobody writes to. Returns the file. */
juce::File fifo (const juce::File& file);

/** frames samples of amplitude * sin (2 pi frequency t). */
std::vector<float> sine (double frequency, double sampleRate, int frames, float amplitude = 0.5f);
} // namespace samplefiles
