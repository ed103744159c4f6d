#include "synthesis/RealtimeSynthesizer.h"
#include "synthesis/SegmentPasses.h"

#include "BenchmarkTone.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = BenchmarkTone::sampleRate;
constexpr int blockSize = 512;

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
    const auto& list = BenchmarkTone::partials (static_cast<int> (state.range (0)));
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
    synth.setPartials (BenchmarkTone::partials (static_cast<int> (state.range (0))));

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
