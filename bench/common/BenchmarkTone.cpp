/*
 * Synthesises a decaying vibrato tone of 30 harmonics and analyses it into partials, labelled by
 * harmonic and sorted by start time, once per duration.
 */
#include "BenchmarkTone.h"

#include "loris/Analyzer.h"
#include "loris/Channelizer.h"
#include "loris/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

std::vector<double> BenchmarkTone::samples (double seconds)
{
    std::vector<double> x (static_cast<std::size_t> (seconds * sampleRate));
    std::mt19937 random (1);
    std::uniform_real_distribution<double> noise (-0.001, 0.001);
    double phase = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double> (n) / sampleRate;
        // Rises over the first 20 ms, then decays to 1/e of its level at the end of the tone,
        // whatever its length.
        const double envelope = std::min (1.0, t / 0.02) * std::exp (-t / seconds);
        double value = noise (random);
        for (int k = 1; k <= 30; ++k)
            value += envelope * (0.3 / k) * std::cos (k * phase);
        x[n] = value;
        const double f0 = pitch * (1.0 + 0.005 * std::sin (Loris::twoPi * 5.0 * t));
        phase = std::fmod (phase + Loris::twoPi * f0 / sampleRate, Loris::twoPi);
    }
    return x;
}

const Loris::PartialList& BenchmarkTone::partials (int seconds)
{
    // A map's entries stay in place as others are added, so references returned earlier remain
    // valid.
    static std::map<int, Loris::PartialList> cache;
    if (auto found = cache.find (seconds); found != cache.end())
        return found->second;

    const double resolution = 0.8 * pitch;
    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
    analyzer.analyze (samples (seconds), sampleRate);
    auto& list = cache[seconds];
    // Swapping takes the partials out of the analyzer without copying them; labelling and sorting
    // then work on the cached list itself.
    list.swap (analyzer.partials());
    Loris::Channelizer (pitch, 0.0).channelize (list.begin(), list.end());
    list.sort ([] (const Loris::Partial& a, const Loris::Partial& b) { return a.startTime() < b.startTime(); });
    return list;
}
