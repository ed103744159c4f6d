#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The analysed sound as the synthesiser sees it: it carries no data and plays on every note and channel. */
class LorisSound : public juce::SynthesiserSound
{
public:
    /** True for every note. */
    bool appliesToNote (int midiNoteNumber) override;

    /** True for every MIDI channel. */
    bool appliesToChannel (int midiChannel) override;
};
