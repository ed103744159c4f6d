#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

/** Opens sample files for reading. A sample path travels in shared projects, so the file is treated
    as outside input: whatever it holds must neither hang nor exhaust the host. */
class SampleFile
{
public:
    static constexpr unsigned int mostChannels = 64; /**< More channels are refused. */
    static constexpr double lowestRate = 8000.0; /**< Lower sample rates are refused (Hz). */
    static constexpr double highestRate = 384000.0; /**< Higher sample rates are refused (Hz). */
    static constexpr juce::int64 mostFrames = 1 << 26; /**< Memory budget: 512 MiB as the analysis' doubles. */
    static constexpr float largestSample = 1000.0f; /**< Larger magnitudes are not audio. */

    /** A reader for a regular file, or nullptr when the file cannot be reached or read or
        holds a channel count, sample rate or length outside the limits above. The format is the one
        whose reader accepts the file's content, whatever its name. The reader's length is cut to the
        frames an uncompressed file can hold, whatever its header claims.
        On failure, problem (when given) receives what is wrong, as words that follow the file's
        name: "does not exist", "cannot be read: permission denied", ... */
    static std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormatManager& formatManager, const juce::File& file,
                                                          juce::String* problem = nullptr);

    /** True when the value can be played: finite and at most largestSample in magnitude. */
    static bool isAudio (double value) noexcept { return std::abs (value) <= largestSample; }

    /** The words, following the file's name, for a file holding values that are not audio. */
    static juce::String valuesOutOfRange();

private:
    static juce::String reachProblem (const juce::File& file);
    static juce::File closedFolder (const juce::File& file);
    static bool isRegularFile (const juce::File& file);
    static juce::String formatProblem (const juce::AudioFormatReader& reader);
    static juce::String formatNames (const juce::AudioFormatManager& formatManager);
    static void correctHeader (juce::AudioFormatReader& reader, juce::int64 fileBytes);
};
