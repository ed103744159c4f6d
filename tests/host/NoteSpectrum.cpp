/*
 * Measures how strongly a chosen frequency sounds in a recording, and finds the strongest one near
 * an expected pitch. Audio is first reduced to a mono span, then correlated with one trial
 * frequency after another, so the result is not tied to the bins of an FFT. The other functions
 * supply the recordings and their expected notes.
 */
#include "NoteSpectrum.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <complex>

namespace notespectrum
{
namespace
{
// A sine of amplitude 0.4 correlates to 0.2 times the window's sum, the other half lying at the
// negative frequency; doubling and dividing by that sum gives 0.4 again. At least two samples are
// needed, as the window divides by n - 1.
double windowedAmplitude (const std::vector<double>& samples, double rate, double frequency)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    const auto n = samples.size();
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1));
        sum += window * samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
        windowSum += window;
    }
    return 2.0 * std::abs (sum) / windowSum;
}
} // namespace

int midiNoteOf (const juce::File& notes, const juce::String& fileName)
{
    juce::StringArray lines;
    notes.getChildFile ("fixtures.txt").readLines (lines);
    // A line such as "a.wav 60" gives 60 for a.wav. The name ends at the first space, so names
    // with spaces cannot match.
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (" ", false, false) == fileName)
            return line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    return -1;
}

juce::AudioBuffer<float> readNote (const juce::File& file, double& rate)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream and deletes it, even when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    rate = reader->sampleRate;
    return buffer;
}

std::vector<double> monoSpan (const juce::AudioBuffer<float>& buffer, double rate, double start, double end)
{
    std::vector<double> mono;
    // The buffer must reach the end of the span, since getSample gets no range check here.
    for (auto i = (int) (start * rate); i < (int) (end * rate); ++i)
    {
        double sum = 0.0;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            sum += buffer.getSample (channel, i);
        mono.push_back (sum / buffer.getNumChannels());
    }
    return mono;
}

Peak spectralPeak (const std::vector<double>& samples, double rate, double around)
{
    Peak best;
    const auto search = [&] (double from, double to, double step)
    {
        for (double frequency = from; frequency <= to; frequency += step)
            if (const double amplitude = windowedAmplitude (samples, rate, frequency); amplitude > best.amplitude)
                best = { frequency, amplitude };
    };
    // Around 440 Hz the coarse search runs from about 427.5 to 452.9 Hz. The fine one then covers
    // half a hertz either side of its best, replacing it only with something stronger. Silence
    // never exceeds the initial 0, so the peak stays at zero.
    const double quarterTone = std::pow (2.0, 1.0 / 24.0);
    search (around / quarterTone, around * quarterTone, 0.5);
    search (best.frequency - 0.5, best.frequency + 0.5, 0.01);
    return best;
}

double cents (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}
} // namespace notespectrum
