#include "plugin/GlossolariaAudioProcessor.h"

#include "BenchmarkTone.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/** Seconds of this thread's CPU time: unlike the wall clock, it does not count time spent preempted. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

/** Wall-clock and CPU seconds of one measured stretch. */
struct Elapsed
{
    double wall = 0.0;
    double cpu = 0.0;
};

constexpr double hostRate = 48000.0;
constexpr double toneSeconds = 20.0;
constexpr int blockSize = 256;
constexpr double blockSeconds = blockSize / hostRate;

const Loris::PartialList& analysedTone()
{
    return BenchmarkTone::partials (static_cast<int> (toneSeconds));
}

/** A processor prepared at the host rate with the analysed tone installed, and its block buffers. */
struct Instrument
{
    Instrument()
    {
        processor.prepareToPlay (hostRate, blockSize);
        processor.installPartials (analysedTone());
        noteOns.ensureSize (1024);
        noteOffs.ensureSize (1024);
        for (int note = 48; note < 48 + GlossolariaAudioProcessor::numVoices; ++note)
        {
            noteOns.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            noteOffs.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }
    }

    Elapsed timedBlock (juce::MidiBuffer& midi)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        processor.processBlock (buffer, midi);
        return { std::chrono::duration<double> (Clock::now() - start).count(), threadCpuSeconds() - cpuStart };
    }

    // Lets every release end so that the next note-ons find free voices.
    void releaseAll()
    {
        processor.processBlock (buffer, noteOffs);
        for (int block = 0; block < 4; ++block)
            processor.processBlock (buffer, empty);
    }

    GlossolariaAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer noteOns, noteOffs, empty;
};

/** Block times as fractions of the block's duration: mean, 99th percentile and worst by wall clock,
    worst by CPU time. On a shared machine the worst blocks mostly show time taken by other work. */
class LoadReport
{
public:
    LoadReport() { wallTimes.reserve (1 << 16); }

    void add (Elapsed block)
    {
        wallTimes.push_back (block.wall);
        worstCpu = std::max (worstCpu, block.cpu);
    }

    void publish (benchmark::State& state)
    {
        std::sort (wallTimes.begin(), wallTimes.end());
        double total = 0.0;
        for (double time : wallTimes)
            total += time;
        state.counters["meanLoad"] = total / static_cast<double> (wallTimes.size()) / blockSeconds;
        state.counters["p99Load"] = wallTimes[wallTimes.size() * 99 / 100] / blockSeconds;
        state.counters["worstLoad"] = wallTimes.back() / blockSeconds;
        state.counters["worstCpuLoad"] = worstCpu / blockSeconds;
        state.counters["partials"] = static_cast<double> (analysedTone().size());
    }

private:
    std::vector<double> wallTimes;
    double worstCpu = 0.0;
};

// 16 note-ons at the first sample of one block: every voice starts and renders the whole block.
void sixteenNoteOnsInOneBlock (benchmark::State& state)
{
    Instrument instrument;
    LoadReport report;
    for (auto _ : state)
    {
        const auto block = instrument.timedBlock (instrument.noteOns);
        state.SetIterationTime (block.wall);
        report.add (block);
        instrument.releaseAll();
    }
    report.publish (state);
}

// 16 notes sounding: one iteration per block, over the whole length of the sound.
void sixteenNotesSounding (benchmark::State& state)
{
    Instrument instrument;
    instrument.processor.processBlock (instrument.buffer, instrument.noteOns);
    LoadReport report;
    for (auto _ : state)
    {
        const auto block = instrument.timedBlock (instrument.empty);
        state.SetIterationTime (block.wall);
        report.add (block);
    }
    report.publish (state);
}

// The whole install of the analysed tone: master list, quantisation and 16 voice copies.
void installIntoSixteenVoices (benchmark::State& state)
{
    Instrument instrument;
    for (auto _ : state)
    {
        state.PauseTiming();
        Loris::PartialList copy (analysedTone());
        state.ResumeTiming();
        instrument.processor.installPartials (std::move (copy));
    }
    std::size_t breakpoints = 0;
    for (const auto& partial : analysedTone())
        breakpoints += partial.numBreakpoints();
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    state.counters["partials"] = static_cast<double> (analysedTone().size());
    state.counters["breakpoints"] = static_cast<double> (breakpoints);
    state.counters["peakRssMB"] = static_cast<double> (usage.ru_maxrss) / 1024.0;
}

/** A stand-in for the host's audio thread: once per block period it takes the callback lock and
    processes a block, with 16 notes sounding, and keeps the longest lock wait and block time of each phase. */
class AudioLoop
{
public:
    explicit AudioLoop (Instrument& target) : instrument (target), thread ([this] { run(); }) {}

    ~AudioLoop()
    {
        stop = true;
        thread.join();
    }

    /** Clears the maxima and starts a new phase of measurement. */
    void startPhase() { resetRequested = true; while (resetRequested) std::this_thread::yield(); }

    double longestWait() const { return maxWait.load(); }
    double longestBlock() const { return maxBlock.load(); }
    double longestBlockCpu() const { return maxBlockCpu.load(); }
    long blocks() const { return count.load(); }

private:
    void run()
    {
        auto& processor = instrument.processor;
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
        auto deadline = Clock::now();
        for (long block = 0; ! stop; ++block)
        {
            deadline += period;
            std::this_thread::sleep_until (deadline);
            if (resetRequested)
            {
                maxWait = maxBlock = maxBlockCpu = 0.0;
                count = 0;
                resetRequested = false;
            }
            auto& midi = block % 3000 == 0 ? instrument.noteOns : instrument.empty;
            const double cpuStart = threadCpuSeconds();
            const auto start = Clock::now();
            const juce::ScopedLock lock (processor.getCallbackLock());
            const auto locked = Clock::now();
            processor.processBlock (instrument.buffer, midi);
            const auto end = Clock::now();
            keepMax (maxWait, std::chrono::duration<double> (locked - start).count());
            keepMax (maxBlock, std::chrono::duration<double> (end - start).count());
            keepMax (maxBlockCpu, threadCpuSeconds() - cpuStart);
            ++count;
        }
    }

    static void keepMax (std::atomic<double>& maximum, double value)
    {
        if (value > maximum.load())
            maximum = value;
    }

    Instrument& instrument;
    std::atomic<bool> stop { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<double> maxWait { 0.0 };
    std::atomic<double> maxBlock { 0.0 };
    std::atomic<double> maxBlockCpu { 0.0 };
    std::atomic<long> count { 0 };
    std::thread thread;
};

// Installs while a thread processes blocks under the callback lock, as a host's audio thread does.
void audioWaitDuringInstall (benchmark::State& state)
{
    Instrument instrument;
    const int installs = 3;
    for (auto _ : state)
    {
        AudioLoop loop (instrument);
        loop.startPhase();
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        state.counters["baselineWorstBlockUs"] = loop.longestBlock() * 1.0e6;
        state.counters["baselineWorstBlockCpuUs"] = loop.longestBlockCpu() * 1.0e6;
        state.counters["baselineWorstWaitUs"] = loop.longestWait() * 1.0e6;

        loop.startPhase();
        for (int n = 0; n < installs; ++n)
            instrument.processor.installPartials (analysedTone());
        state.counters["installWorstBlockUs"] = loop.longestBlock() * 1.0e6;
        state.counters["installWorstBlockCpuUs"] = loop.longestBlockCpu() * 1.0e6;
        state.counters["installWorstWaitUs"] = loop.longestWait() * 1.0e6;
        state.counters["installBlocks"] = static_cast<double> (loop.blocks());
    }
    state.counters["blockUs"] = blockSeconds * 1.0e6;
}
} // namespace

BENCHMARK (sixteenNoteOnsInOneBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (sixteenNotesSounding)->UseManualTime()->Iterations (static_cast<int> (toneSeconds / blockSeconds))->Unit (benchmark::kMicrosecond);
BENCHMARK (installIntoSixteenVoices)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (audioWaitDuringInstall)->Iterations (1)->Unit (benchmark::kMillisecond);
