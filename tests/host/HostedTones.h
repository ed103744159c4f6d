#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

/** Harmonic tones at different pitches, each in a temporary WAV file, and a state naming each with
    its own pitch: whichever of them the instrument holds, a key sounds at the key's own frequency,
    and a sound made of one state's file and another's pitch sounds elsewhere. */
class HostedTones
{
public:
    /** The values a state holds. */
    struct Values
    {
        double pitch = 0.0, resolution = 0.0;
        juce::String path;
        bool reverse = false;

        bool operator== (const Values& other) const;
        juce::String describe() const;
    };

    HostedTones (const std::vector<double>& pitches, double seconds, double rate = 44100.0);
    ~HostedTones();
    HostedTones (const HostedTones&) = delete;
    HostedTones& operator= (const HostedTones&) = delete;

    const juce::MemoryBlock& state (int index) const { return states[(size_t) index]; }
    const Values& values (int index) const { return stateValues[(size_t) index]; }

    /** The values of a saved state blob; nothing if it is not a whole state. */
    static std::optional<Values> valuesOf (const juce::MemoryBlock& blob);

    /** Whether output, rendered at rate from a note-on of key at full velocity at its first sample,
        sounds at the key's equal-tempered frequency, 440 * 2^((key - 69) / 12), with the strength
        of the tones' fundamental. */
    static ::testing::AssertionResult soundsAtKey (const juce::AudioBuffer<float>& output, double rate, int key);

private:
    std::vector<juce::File> files;
    std::vector<juce::MemoryBlock> states;
    std::vector<Values> stateValues;
};
