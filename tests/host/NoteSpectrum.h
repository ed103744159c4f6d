#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

/** Pitch and strength of recorded and played notes, measured from their spectra. */
namespace notespectrum
{
struct Peak
{
    double frequency = 0.0, amplitude = 0.0;
};

/** The MIDI note that fixtures.txt in notes gives the file; -1 if it lists none. */
int midiNoteOf (const juce::File& notes, const juce::String& fileName);

/** A WAV file's samples and rate; an empty buffer if it cannot be read. */
juce::AudioBuffer<float> readNote (const juce::File& file, double& rate);

/** The mean of the channels from start to end seconds. */
std::vector<double> monoSpan (const juce::AudioBuffer<float>& buffer, double rate, double start, double end);

/** The strongest frequency within a quarter tone of `around`, in a Hann window: a coarse search, then a fine one. */
Peak spectralPeak (const std::vector<double>& samples, double rate, double around);

/** The distance in cents from `reference` to `frequency`. */
double cents (double frequency, double reference);
} // namespace notespectrum
