/*
 * Times the realtime synthesizer by rendering notes into a 512-sample scratch block. Registration
 * sets up whole notes on either kernel, notes thinned to their longest partials, and the start of
 * a note alone. A sound's partials are fetched when its benchmark runs and installed before timing
 * begins; each timed pass then resets the synthesizer and renders.
 */
#include "synthesis/RealtimeSynthesizer.h"
#include "synthesis/SegmentKernel.h"

#include "BenchmarkSounds.h"

#include "loris/PartialUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = RealtimeSynthesizer::defaultSampleRate;
constexpr int blockSize = 512;

// Samples each partial spans, fades included: the oscillator's work for one note.
double partialSamples (const Loris::PartialList& list)
{
    double total = 0.0;
    for (const auto& p : list)
        total += (p.endTime() - p.startTime() + 2.0 * RealtimeSynthesizer::fadeTime) * sampleRate;
    return total;
}

// The last partial still fades out after its end, so the fade is added to the latest end time. The
// cast drops any fraction of a sample, and the extra one makes up for it.
std::int64_t noteLength (const Loris::PartialList& list)
{
    const double end = Loris::PartialUtils::timeSpan (list.begin(), list.end()).second + RealtimeSynthesizer::fadeTime;
    return static_cast<std::int64_t> (end * sampleRate) + 1;
}

// The whole note, block by block, at a ratio, on the AVX2 kernels or the scalar ones.
void renderNote (benchmark::State& state, const Loris::PartialList& list, double ratio, bool avx2)
{
    // The check comes before the synthesizer is built: AVX2 instructions on a processor without
    // them would end the whole run, while a skip leaves the other benchmarks going.
    if (avx2 && ! SegmentKernel::hasAvx2())
        return state.SkipWithError ("no AVX2 on this processor");
    RealtimeSynthesizer synth (avx2 ? SegmentKernel::avx2() : SegmentKernel::scalar());
    synth.setPartials (list);
    synth.reset (ratio);
    const auto length = noteLength (list);
    std::vector<float> block (blockSize);

    for (auto _ : state)
    {
        synth.reset (1.0);
        while (synth.getTotalSamples() < length)
        {
            std::fill (block.begin(), block.end(), 0.0f);
            synth.render (block.data(), blockSize);
            benchmark::DoNotOptimize (block.data());
        }
    }

    // Dividing by the work makes sounds of different size comparable. With 1,000,000 partial
    // samples the counter holds 0.001; a pass of 2 ms gives a rate of 0.5, which inverts to 2 ns
    // per partial sample.
    const double work = partialSamples (list);
    state.counters["partials"] = static_cast<double> (list.size());
    state.counters["nsPerPartialSample"]
        = benchmark::Counter (work * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The count longest partials of a sound, in start order: about that many sound at once.
Loris::PartialList longestPartials (const Loris::PartialList& list, std::size_t count)
{
    // Sorting pointers avoids copying partials until the chosen ones are known. They point into
    // the caller's list, which must stay unchanged until the subset is filled.
    std::vector<const Loris::Partial*> byLength;
    for (const auto& p : list)
        byLength.push_back (&p);
    std::stable_sort (byLength.begin(), byLength.end(), [] (const auto* a, const auto* b) { return a->duration() > b->duration(); });
    // A count above the list's size keeps the whole list, so the larger counts can repeat the same
    // work on a small sound.
    byLength.resize (std::min (count, byLength.size()));
    std::stable_sort (byLength.begin(), byLength.end(), [] (const auto* a, const auto* b) { return a->startTime() < b->startTime(); });
    Loris::PartialList subset;
    for (const auto* p : byLength)
        subset.push_back (*p);
    return subset;
}

// A note start plus its first block: should not depend on the length of the sound.
void startNote (benchmark::State& state, const Loris::PartialList& list)
{
    RealtimeSynthesizer synth;
    synth.setPartials (list);
    std::vector<float> block (blockSize);

    for (auto _ : state)
    {
        synth.reset (1.0);
        synth.render (block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
    }
}

void registerSound (const std::string& name)
{
    // The name is captured by value because the benchmarks run after this function has returned.
    // The explicit return type keeps the result a reference; without it each call would copy the
    // list.
    const auto list = [name]() -> const Loris::PartialList& { return BenchmarkSounds::partials (name); };
    for (const bool avx2 : { true, false })
        benchmark::RegisterBenchmark (("renderNote/" + name + (avx2 ? "/avx2" : "/scalar")).c_str(),
                                      [list, avx2] (benchmark::State& s) { renderNote (s, list(), 1.0, avx2); })
            ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (("renderNote/" + name + "/avx2/up2octaves").c_str(),
                                  [list] (benchmark::State& s) { renderNote (s, list(), 4.0, true); })
        ->Unit (benchmark::kMillisecond);
    for (const int count : { 1, 2, 4, 8, 16, 32, 64, 128, 200 })
        for (const bool avx2 : { true, false })
            benchmark::RegisterBenchmark (
                ("soundingPartials/" + name + "/" + std::to_string (count) + (avx2 ? "/avx2" : "/scalar")).c_str(),
                [list, count, avx2] (benchmark::State& s)
                {
                    // The subset is built before renderNote enters its timed loop, so the sorting
                    // and copying do not count.
                    const auto subset = longestPartials (list(), static_cast<std::size_t> (count));
                    renderNote (s, subset, 1.0, avx2);
                })
                ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (("startNote/" + name).c_str(), [list] (benchmark::State& s) { startNote (s, list()); })
        ->Unit (benchmark::kMicrosecond);
}
} // namespace

int main (int argc, char** argv)
{
    return BenchmarkSounds::run (argc, argv, registerSound);
}
