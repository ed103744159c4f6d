#pragma once

#include "synthesis/GlossolariaSynthesiser.h"
#include "synthesis/LorisVoice.h"

#include "loris/PartialList.h"

#include <vector>

/** A synthesiser with LorisVoices and one LorisSound, driven block by block as the processor drives it. */
class VoiceHarness
{
public:
    /** A MIDI message at a sample position counted from the start of one play call. */
    struct Event
    {
        int position;
        juce::MidiMessage message;
    };

    VoiceHarness (int numVoices, double sampleRate, int blockSize = 64);

    /** Gives every voice its own copy of list with the sample pitch. */
    void install (double samplePitch, const Loris::PartialList& list);

    /** Renders length samples into cleared stereo blocks, with the events in their blocks; returns the left channel. */
    std::vector<double> play (const std::vector<Event>& events, int length);

    /** The voice at index. */
    LorisVoice& voice (int index);

    /** The notes of the active voices, ascending. */
    std::vector<int> soundingNotes();

    GlossolariaSynthesiser synth;

private:
    const int blockSize;
};
