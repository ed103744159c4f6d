#include "synthesis/RealtimeSynthesizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// A harmonic tone as an analysis would give it: 40 harmonics of 220 Hz with a slow vibrato and
// small jitter, breakpoints every 2.8 ms, staggered starts, amplitudes falling with rank and time.
Loris::PartialList harmonicTone (double seconds)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<double> jitter (-1.0, 1.0);
    const double hop = 0.0028;
    Loris::PartialList list;
    for (int harmonic = 1; harmonic <= 40; ++harmonic)
    {
        Loris::Partial p;
        const double start = 0.0005 * harmonic;
        for (double t = start; t < seconds - 0.001 * harmonic; t += hop)
        {
            const double vibrato = 1.0 + 0.005 * std::sin (2.0 * 3.14159265358979 * 5.0 * t);
            const double frequency = 220.0 * harmonic * vibrato * (1.0 + 0.0005 * jitter (random));
            const double amplitude = 0.3 / harmonic * std::exp (-t / seconds) * (1.0 + 0.02 * jitter (random));
            p.insert (t, Loris::Breakpoint (frequency, amplitude, 0.05, 0.0));
        }
        list.push_back (p);
    }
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

void renderWholeNote (benchmark::State& state)
{
    const auto list = harmonicTone (static_cast<double> (state.range (0)));
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (list);
    const auto length = static_cast<std::int64_t> (buffer.size());

    for (auto _ : state)
    {
        synth.reset (1.0);
        while (synth.getTotalSamples() < length)
            synth.render (blockSize);
        benchmark::DoNotOptimize (buffer.data());
    }

    const double work = partialSamples (list);
    state.counters["partialSamples"] = work;
    state.counters["perPartialSample"] = benchmark::Counter (work, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A note start plus its first block: should not depend on the length of the sound.
void startNote (benchmark::State& state)
{
    const auto list = harmonicTone (static_cast<double> (state.range (0)));
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (list);

    for (auto _ : state)
    {
        synth.reset (1.0);
        synth.render (blockSize);
        benchmark::DoNotOptimize (buffer.data());
    }
}
} // namespace

BENCHMARK (renderWholeNote)->Arg (5)->Arg (20)->Unit (benchmark::kMillisecond);
BENCHMARK (startNote)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMicrosecond);
