#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The built-in demo sound: a sung-vowel-like tone on A3 with vibrato, written as a WAV file. */
class DemoSample
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr double pitch = 220.0;

    /** Writes the demo sample; false when the file cannot be written. */
    static bool write (const juce::File& file);
};
