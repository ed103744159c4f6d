#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <variant>

/** What one run of the render tool is asked to do, as read from its command line. */
struct RenderOptions
{
    /** The sample format of the written WAV file. */
    enum class Bits
    {
        int16,
        int24,
        float32
    };

    static constexpr double lowestRate = 8000.0, highestRate = 384000.0;
    static constexpr int largestBlock = 8192;
    /** Renders longer than this (seconds) are refused before anything is played. */
    static constexpr int longestRenderSeconds = 3600;
    /** The quick --notes form plays each note for a second, then the chord for three. */
    static constexpr int mostNotes = longestRenderSeconds - 3;
    /** --gain takes decibels within this many of 0. */
    static constexpr double largestGainDb = 60.0;
    /** --normalize puts the render's peak here (dB below full scale): no integer format clips at it. */
    static constexpr double normalizedPeakDb = -0.1;

    bool help = false;
    bool demo = false;
    juce::File sample; /**< the sample to play, unless demo or state */
    juce::File state; /**< a saved state to restore instead of the sample options */
    juce::File midi; /**< a standard MIDI file to play instead of the notes */
    juce::Array<int> notes { 57, 60, 64, 69 };
    std::optional<double> pitch; /**< overrides the detected sample pitch (Hz) */
    std::optional<double> resolution; /**< overrides 0.8 times the sample pitch (Hz) */
    bool reverse = false;
    bool allowLong = false;
    bool quiet = false;
    double gainDb = 0.0; /**< scales the whole render before it is written */
    bool normalize = false; /**< scales the whole render so that its peak is at normalizedPeakDb */
    double rate = 48000.0;
    int block = 256;
    Bits bits = Bits::int24;
    juce::File output;
    juce::File plot; /**< where to draw the analysis; none when empty */
    juce::File saveState; /**< where to write the instrument's state; none when empty */

    /** The options of a command line (without the program name), or one line saying what is wrong. */
    static std::variant<RenderOptions, juce::String> parse (const juce::StringArray& args);

    /** The text --help prints. */
    static juce::String helpText();

    /** Every option parse() takes, as written on the command line. */
    static juce::StringArray optionNames();

    /** The bits per sample of the WAV file. */
    int bitsPerSample() const noexcept { return bits == Bits::int16 ? 16 : bits == Bits::int24 ? 24 : 32; }
};
