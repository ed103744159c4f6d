/*
 * Synthesises two seconds of mono sound one sample at a time, as a sum of harmonics weighted by a
 * formant envelope, and hands the finished buffer to WavFile in one piece.
 */
#include "DemoSample.h"

#include "WavFile.h"

#include <cmath>

namespace
{
constexpr double seconds = 2.0;

// A vowel-like spectral envelope: two formant bumps over a gentle roll-off.
double harmonicGain (double frequency)
{
    const auto bump = [frequency] (double centre, double width)
    {
        const double d = (frequency - centre) / width;
        return std::exp (-0.5 * d * d);
    };
    return 0.5 / std::sqrt (frequency / DemoSample::pitch) + bump (700.0, 150.0) + 0.6 * bump (1200.0, 200.0);
}

constexpr double vibratoRate = 5.2; // Hz
constexpr double vibratoDepth = 0.006; // relative frequency deviation

float sampleAt (int index)
{
    constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const double t = index / DemoSample::sampleRate;
    // The linear rise over the first 80 ms starts the sound from zero without a click; the decay
    // brings it to about 0.17 of full level by two seconds.
    const double envelope = std::min (1.0, t / 0.08) * std::exp (-0.9 * t);
    // Phase of a frequency k * pitch * (1 + depth * sin (2 pi rate t)).
    const double wobble = vibratoDepth / vibratoRate * std::cos (twoPi * vibratoRate * t);
    double value = 0.0;
    // At 220 Hz the last harmonic is k = 22 at 4840 Hz, far below half the sample rate, so nothing
    // aliases.
    for (int k = 1; k * DemoSample::pitch < 5000.0; ++k)
    {
        const double frequency = k * DemoSample::pitch;
        value += harmonicGain (frequency) * std::cos (twoPi * frequency * t - frequency * wobble);
    }
    return (float) (0.12 * envelope * value);
}
} // namespace

bool DemoSample::write (const juce::File& file)
{
    const int length = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, sampleAt (i));
    return WavFile::write (buffer, sampleRate, file);
}
