#pragma once

#include <cstddef>
#include <string>
#include <vector>

/** Test-only reader for 16-bit PCM and 32-bit float WAV files. */
class WavFile
{
public:
    /** Reads the whole file; throws std::runtime_error on anything it cannot read. */
    explicit WavFile (const std::string& path);

    double sampleRate() const { return rate; }
    int numChannels() const { return channels; }
    std::size_t numFrames() const { return samples.size() / static_cast<std::size_t> (channels); }
    /** Sample in -1..1 (16-bit values divided by 32768). */
    float sample (std::size_t frame, int channel) const
    {
        return samples[frame * static_cast<std::size_t> (channels) + static_cast<std::size_t> (channel)];
    }

private:
    void decode (const std::string& data, int formatTag, int bitsPerSample);

    double rate = 0.0;
    int channels = 0;
    std::vector<float> samples;
};
