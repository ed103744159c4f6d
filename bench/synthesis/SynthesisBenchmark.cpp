#include "synthesis/RealtimeSynthesizer.h"
#include "synthesis/SegmentPasses.h"

#include "loris/Analyzer.h"
#include "loris/PhaseMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double pitch = 220.0;
constexpr int blockSize = 512;

// 30 harmonics of 220 Hz with a 5 Hz vibrato, a short attack, a slow decay and a little noise.
std::vector<double> harmonicTone (double seconds)
{
    std::vector<double> x (static_cast<std::size_t> (seconds * sampleRate));
    std::mt19937 random (1);
    std::uniform_real_distribution<double> noise (-0.001, 0.001);
    double phase = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double> (n) / sampleRate;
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

// The tone analysed as the instrument does it (resolution 0.8 x pitch, window twice that),
// sorted by start time; cached because the benchmark functions run more than once.
const Loris::PartialList& analysedTone (int seconds)
{
    static std::map<int, Loris::PartialList> cache;
    auto found = cache.find (seconds);
    if (found != cache.end())
        return found->second;

    const double resolution = 0.8 * pitch;
    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
    analyzer.analyze (harmonicTone (seconds), sampleRate);
    auto& list = cache[seconds];
    list.swap (analyzer.partials());
    list.sort ([] (const Loris::Partial& a, const Loris::Partial& b) { return a.startTime() < b.startTime(); });
    return list;
}

// Samples each partial spans, fades included: the oscillator's work for one note.
double partialSamples (const Loris::PartialList& list)
{
    double total = 0.0;
    for (const auto& p : list)
        total += (p.endTime() - p.startTime() + 2.0 * RealtimeSynthesizer::fadeTime) * sampleRate;
    return total;
}

// Arguments: seconds of tone, transposition in percent (far up, many partials lie above Nyquist),
// and 1 to let the passes use AVX2 where the processor has it, 0 not to.
void renderWholeNote (benchmark::State& state)
{
    const auto& list = analysedTone (static_cast<int> (state.range (0)));
    const double ratio = static_cast<double> (state.range (1)) / 100.0;
    SegmentPasses::allowAvx2 (state.range (2) != 0);
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (list);
    synth.reset (ratio);
    const auto length = static_cast<std::int64_t> (buffer.size());

    for (auto _ : state)
    {
        synth.reset (1.0);
        while (synth.getTotalSamples() < length)
            synth.render (blockSize);
        benchmark::DoNotOptimize (buffer.data());
    }

    SegmentPasses::allowAvx2 (true);
    const double work = partialSamples (list);
    state.counters["partials"] = static_cast<double> (list.size());
    state.counters["partialSamples"] = work;
    state.counters["perPartialSample"] = benchmark::Counter (work, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A note start plus its first block: should not depend on the length of the sound.
void startNote (benchmark::State& state)
{
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (analysedTone (static_cast<int> (state.range (0))));

    for (auto _ : state)
    {
        synth.reset (1.0);
        synth.render (blockSize);
        benchmark::DoNotOptimize (buffer.data());
    }
}
} // namespace

BENCHMARK (renderWholeNote)->Args ({ 5, 100, 1 })->Args ({ 20, 100, 1 })->Args ({ 20, 100, 0 })->Args ({ 20, 300, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (startNote)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMicrosecond);
