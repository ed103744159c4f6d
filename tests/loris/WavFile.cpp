/*
 * Loads a whole WAV file into memory, walks its chunks and turns the sample data into interleaved
 * floats. The format chunk must come before the data chunk, because decode interprets the bytes
 * with the tag and bit depth found so far. Numbers go through readLE, which throws when a field
 * runs past the end.
 */
#include "WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace
{
std::uint32_t readLE (const std::string& bytes, std::size_t pos, int size)
{
    if (pos + static_cast<std::size_t> (size) > bytes.size())
        throw std::runtime_error ("truncated WAV file");
    std::uint32_t value = 0;
    // Starting at the highest byte makes the result independent of the host's byte order: 34 12 in
    // hex becomes 0x1234. The unsigned cast prevents sign extension.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char> (bytes[pos + static_cast<std::size_t> (i)]);
    return value;
}
} // namespace

WavFile::WavFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot open " + path);
    const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare (0, 4, "RIFF") != 0 || bytes.compare (8, 4, "WAVE") != 0)
        throw std::runtime_error ("not a WAV file: " + path);

    // Both stay zero until a format chunk is read, so data arriving earlier is refused by decode.
    int formatTag = 0, bits = 0;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr (pos, 4);
        const std::size_t size = readLE (bytes, pos + 4, 4);
        if (id == "fmt ")
        {
            formatTag = static_cast<int> (readLE (bytes, pos + 8, 2));
            channels = static_cast<int> (readLE (bytes, pos + 10, 2));
            rate = readLE (bytes, pos + 12, 4);
            bits = static_cast<int> (readLE (bytes, pos + 22, 2));
        }
        else if (id == "data")
        {
            decode (bytes.substr (pos + 8, size), formatTag, bits);
        }
        // Odd chunks carry a padding byte: a size of 5 advances by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    // numFrames divides by the channel count, so zero must not get past construction.
    if (channels == 0)
        throw std::runtime_error ("no format chunk in " + path);
}

void WavFile::decode (const std::string& data, int formatTag, int bitsPerSample)
{
    if (formatTag == 1 && bitsPerSample == 16)
    {
        // The detour through int16_t restores the sign: 0xFFFF becomes -1, then -1/32768.
        for (std::size_t pos = 0; pos + 2 <= data.size(); pos += 2)
            samples.push_back (static_cast<float> (static_cast<std::int16_t> (readLE (data, pos, 2))) / 32768.0f);
    }
    else if (formatTag == 3 && bitsPerSample == 32)
    {
        for (std::size_t pos = 0; pos + 4 <= data.size(); pos += 4)
        {
            const std::uint32_t bitsValue = readLE (data, pos, 4);
            float value;
            // Copying the bytes reinterprets the bit pattern without breaking the aliasing rules.
            std::memcpy (&value, &bitsValue, sizeof value);
            samples.push_back (value);
        }
    }
    else
    {
        throw std::runtime_error ("unsupported WAV sample format");
    }
}
