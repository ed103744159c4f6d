#pragma once

#include "plugin/GlossolariaAudioProcessor.h"

#include <string>

/** What the instrument sounds like and which sample it names, as a host and a listener find out. */
namespace instrumentprobe
{
/** The path "Last Sample Path" holds. */
std::string samplePath (GlossolariaAudioProcessor& processor);

/** The mean frequency of the loudest partial of the instrument's sound; 0 without partials. */
double loudestFrequency (const GlossolariaAudioProcessor& processor);

/** A note as the host hears it: its frequency (searched within a quarter tone of expected) and amplitude. */
struct HeardNote
{
    double frequency = 0.0, amplitude = 0.0;
};

/** Plays a MIDI note for half a second at the rate the host last prepared, in blocks as a host
    renders them (under the callback lock), and measures it. */
HeardNote playNote (GlossolariaAudioProcessor& processor, double rate, int note, double expected);
} // namespace instrumentprobe
