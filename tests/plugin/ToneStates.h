#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

/** Sine tones in files of their own, and saved states naming them at the tone's pitch with a
    resolution of four fifths of it: a tone's frequency tells its sound apart. Write every tone
    before threads use them. */
class ToneStates
{
public:
    ToneStates();
    ~ToneStates();
    ToneStates (const ToneStates&) = delete;
    ToneStates& operator= (const ToneStates&) = delete;

    /** The tone's file, written on first use. */
    juce::File tone (double frequency, double seconds = 1.0);

    /** A saved state naming the tone. */
    juce::MemoryBlock stateOf (double frequency, bool reverse = false);

    /** The frequency of the tone at path; 0 for any other path. */
    double frequencyAt (const std::string& path) const;

private:
    const juce::File folder;
    std::map<std::string, double> frequencies;
};
