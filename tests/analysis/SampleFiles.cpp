/*
 * Writes small audio files through JUCE, then damages their headers on purpose by overwriting
 * bytes in place. A test typically passes generated samples to write, then hands the finished file
 * to patch or claimFrames; claimFrames works out the field for the format and leaves the
 * overwriting to patch. Nothing is kept between calls: the file on disk carries the state, and
 * failed checks throw.
 */
#include "SampleFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace samplefiles
{
namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("wav"))
        return std::make_unique<juce::WavAudioFormat>();
    if (file.hasFileExtension ("aif"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    if (file.hasFileExtension ("ogg"))
        return std::make_unique<juce::OggVorbisAudioFormat>();
    throw std::invalid_argument ("no writer for " + file.getFileName().toStdString());
}
} // namespace

juce::File write (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample)
{
    // FileOutputStream appends to an existing file, so a leftover one has to go first.
    file.deleteFile();
    const auto format = formatFor (file);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels.size()), bitsPerSample, {}, 0));
    // On failure the unique_ptr still holds the stream, so the throw closes it.
    if (writer == nullptr)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    stream.release(); // the writer owns it now

    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    // The first channel sets the length for all, so there must be at least one channel and none
    // may be shorter.
    const auto frames = static_cast<int> (channels.front().size());
    if (frames > 0 && ! writer->writeFromFloatArrays (pointers.data(), static_cast<int> (pointers.size()), frames))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    // Destroying the writer on return completes the header and closes the file, so the caller can
    // patch it at once.
    return file;
}

juce::File patch (const juce::File& file, const char* chunk, std::size_t offset, const std::vector<unsigned char>& bytes)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());
    const auto begin = static_cast<unsigned char*> (data.getData());
    const auto end = begin + data.getSize();
    const auto start = std::search (begin, end, chunk, chunk + 4);
    // An absent id makes the search return end, leaving no room, so this check covers that case
    // too. Offset counts from the id's first character: offset 10 with 2 bytes needs 12 bytes from
    // there.
    if (end - start < static_cast<std::ptrdiff_t> (offset + bytes.size()))
        throw std::invalid_argument ("no room for the patch in " + file.getFileName().toStdString());
    std::copy (bytes.begin(), bytes.end(), start + offset);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

std::vector<unsigned char> littleEndian (std::uint32_t value, int bytes)
{
    std::vector<unsigned char> result;
    // Each pass keeps the lowest byte and shifts it out: 3000 (0x0BB8) in two bytes gives B8, 0B.
    // Higher bytes are dropped.
    for (int i = 0; i < bytes; ++i, value >>= 8)
        result.push_back (static_cast<unsigned char> (value));
    return result;
}

juce::File claimFrames (const juce::File& file, juce::int64 frames)
{
    if (file.hasFileExtension ("wav"))
    {
        // The data chunk's size, little-endian, two bytes per frame.
        const auto size = static_cast<std::uint32_t> (std::min<juce::int64> (2 * frames, 0xffffffff));
        // Offset 4 skips the id itself. A claim of 2^30 frames gives 2^31 bytes, stored as 00 00
        // 00 80.
        return patch (file, "data", 4, littleEndian (size, 4));
    }
    if (file.hasFileExtension ("aif"))
    {
        // The common chunk's unsigned frame count, big-endian, behind its size and channel count.
        auto count = littleEndian (static_cast<std::uint32_t> (frames), 4);
        std::reverse (count.begin(), count.end());
        return patch (file, "COMM", 10, count);
    }

    // The stream info's total sample count: the low 36 bits of the 64-bit big-endian word 18 bytes
    // after the stream marker, behind the rate, channel and bit-depth fields.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto begin = static_cast<const char*> (data.getData());
    const auto marker = reinterpret_cast<const unsigned char*> (std::search (begin, begin + data.getSize(), "fLaC", "fLaC" + 4));
    // The loop below reads bytes 18 to 25 after the marker, so 26 must exist. A missing marker
    // fails here as well.
    if (marker + 26 > reinterpret_cast<const unsigned char*> (begin + data.getSize()))
        throw std::invalid_argument ("no stream info in " + file.getFileName().toStdString());
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = word << 8 | marker[18 + i];
    // Clears the low 36 bits and keeps the 28 above them. Frames must stay below 2^36, or the OR
    // would alter those upper fields.
    word = (word & ~((std::uint64_t { 1 } << 36) - 1)) | static_cast<std::uint64_t> (frames);
    std::vector<unsigned char> bytes (8);
    // Fills from the last byte backwards, which restores big-endian order.
    for (int i = 7; i >= 0; --i, word >>= 8)
        bytes[static_cast<std::size_t> (i)] = static_cast<unsigned char> (word);
    return patch (file, "fLaC", 18, bytes);
}

juce::File fifo (const juce::File& file)
{
    // mkfifo fails if the path already exists.
    file.deleteFile();
    if (mkfifo (file.getFullPathName().toRawUTF8(), 0600) != 0)
        throw std::runtime_error ("cannot make a pipe at " + file.getFullPathName().toStdString());
    return file;
}

std::vector<float> sine (double frequency, double sampleRate, int frames, float amplitude)
{
    std::vector<float> x (static_cast<std::size_t> (frames));
    // The phase comes from n each time instead of a running sum, so rounding errors don't build up
    // over long signals.
    for (int n = 0; n < frames; ++n)
        x[static_cast<std::size_t> (n)]
            = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate));
    return x;
}
} // namespace samplefiles
