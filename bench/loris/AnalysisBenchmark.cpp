/*
 * Times a full analysis of the shared 20 s tone at two resolutions, 40 and 176, and reports the
 * work per second of sound.
 */
#include "BenchmarkTone.h"
#include "loris/Analyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = BenchmarkTone::sampleRate;
constexpr double seconds = 20.0;

void analysis (benchmark::State& state)
{
    static const std::vector<double> signal = BenchmarkTone::samples (seconds);
    const double resolution = static_cast<double> (state.range (0));
    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
    std::size_t partials = 0;
    for (auto _ : state)
    {
        analyzer.analyze (signal, sampleRate);
        partials = analyzer.partials().size();
    }
    // Inverting the rate gives time per pass over 20 s of sound: a 5 s pass reports 0.25.
    state.counters["analysis_s_per_audio_s"]
        = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["partials"] = static_cast<double> (partials);
}

// 176 is 0.8 x 220, the resolution the instrument uses at the tone's pitch.
BENCHMARK (analysis)->Arg (40)->Arg (176)->Unit (benchmark::kSecond)->Iterations (3);
} // namespace
