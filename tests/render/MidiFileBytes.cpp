/*
 * Builds a Standard MIDI file in memory, header chunk first and then one chunk per track, and
 * writes it out in one go. bigEndian() supplies the fixed-width numbers and variableLength() the
 * delta times. Event bytes are copied as given, so their validity rests with the caller.
 */
#include "MidiFileBytes.h"

namespace midifilebytes
{
namespace
{
void bigEndian (std::vector<unsigned char>& out, unsigned int value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back (static_cast<unsigned char> (value >> shift));
}

void variableLength (std::vector<unsigned char>& out, unsigned int value)
{
    // The lowest seven bits go last and without the top bit; higher groups go in front with it
    // set, so 480 becomes 0x83 0x60 and 0 still yields one byte.
    std::vector<unsigned char> groups { static_cast<unsigned char> (value & 0x7f) };
    while ((value >>= 7) != 0)
        groups.insert (groups.begin(), static_cast<unsigned char> (0x80 | (value & 0x7f)));
    out.insert (out.end(), groups.begin(), groups.end());
}
} // namespace

std::vector<unsigned char> tempo (int microsecondsPerQuarter)
{
    std::vector<unsigned char> bytes { 0xff, 0x51, 0x03 };
    bigEndian (bytes, static_cast<unsigned int> (microsecondsPerQuarter), 3);
    return bytes;
}

juce::File write (const juce::File& file, int type, int ticksPerQuarter, const std::vector<std::vector<Event>>& tracks)
{
    std::vector<unsigned char> bytes { 'M', 'T', 'h', 'd' };
    bigEndian (bytes, 6, 4);
    bigEndian (bytes, static_cast<unsigned int> (type), 2);
    bigEndian (bytes, static_cast<unsigned int> (tracks.size()), 2);
    bigEndian (bytes, static_cast<unsigned int> (ticksPerQuarter), 2);

    for (const auto& events : tracks)
    {
        // The track is assembled separately because its byte count must precede it in the file.
        std::vector<unsigned char> track;
        int now = 0;
        for (const auto& event : events)
        {
            variableLength (track, static_cast<unsigned int> (event.tick - now));
            track.insert (track.end(), event.bytes.begin(), event.bytes.end());
            now = event.tick;
        }
        track.insert (track.end(), { 0x00, 0xff, 0x2f, 0x00 });
        bytes.insert (bytes.end(), { 'M', 'T', 'r', 'k' });
        bigEndian (bytes, static_cast<unsigned int> (track.size()), 4);
        bytes.insert (bytes.end(), track.begin(), track.end());
    }
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}
} // namespace midifilebytes
