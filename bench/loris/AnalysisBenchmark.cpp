#include "loris/Analyzer.h"
#include "loris/PhaseMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double seconds = 20.0;

// Ten harmonics of 220 Hz with a 5 Hz, 0.5 % vibrato and a little white noise.
std::vector<double> vibratoTone()
{
    std::vector<double> x (static_cast<std::size_t> (seconds * sampleRate));
    std::mt19937 random (1234);
    std::uniform_real_distribution<double> noise (-0.002, 0.002);
    double phase = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double> (n) / sampleRate;
        const double f0 = 220.0 * (1.0 + 0.005 * std::sin (Loris::twoPi * 5.0 * t));
        double value = noise (random);
        for (int k = 1; k <= 10; ++k)
            value += (0.3 / k) * std::cos (k * phase);
        x[n] = value;
        phase = std::fmod (phase + Loris::twoPi * f0 / sampleRate, Loris::twoPi);
    }
    return x;
}

void analysis (benchmark::State& state)
{
    static const std::vector<double> signal = vibratoTone();
    const double resolution = static_cast<double> (state.range (0));
    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
    std::size_t partials = 0;
    for (auto _ : state)
    {
        analyzer.analyze (signal, sampleRate);
        partials = analyzer.partials().size();
    }
    state.counters["analysis_s_per_audio_s"] = benchmark::Counter (
        seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["partials"] = static_cast<double> (partials);
}

BENCHMARK (analysis)->Arg (40)->Arg (176)->Unit (benchmark::kSecond)->Iterations (3);
} // namespace
