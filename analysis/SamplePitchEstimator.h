#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

/** Reads a whole sample file and estimates its fundamental, as done when the user picks a sample. */
class SamplePitchEstimator
{
public:
    /** The file's estimated pitch in Hz; 0 when it cannot be read (see SampleFile), holds no audio,
        does not fit in memory or has no pitch from 50 Hz to 10 kHz that can be found (see PitchDetector). Unless the file was read, problem (when given) receives
        what is wrong, as words that follow the file's name. */
    static double estimate (juce::AudioFormatManager& formatManager, const juce::File& file, juce::String* problem = nullptr);

    /** The pitch in Hz of everything reader holds (its first channel); 0 when no pitch is found (see PitchDetector).
        Nothing when the audio cannot be read, is too long to hold, or shouldStop said so while reading;
        then, unless it was stopped, problem (when given) receives what is wrong. */
    static std::optional<double> estimate (juce::AudioFormatReader& reader, const std::function<bool()>& shouldStop,
                                           juce::String* problem = nullptr);
};
