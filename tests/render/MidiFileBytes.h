#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Standard MIDI files written byte by byte, independently of any MIDI library. */
namespace midifilebytes
{
/** One event of a track: its tick and its bytes exactly as stored (a running-status event leaves out
    its status byte). */
struct Event
{
    int tick;
    std::vector<unsigned char> bytes;
};

/** A set-tempo meta event: microseconds per quarter note. */
std::vector<unsigned char> tempo (int microsecondsPerQuarter);

/** Writes a file of the given type and ticks per quarter note, one track per event list (each in
    tick order, an end-of-track event added after its last event). Returns the file. */
juce::File write (const juce::File& file, int type, int ticksPerQuarter, const std::vector<std::vector<Event>>& tracks);
} // namespace midifilebytes
