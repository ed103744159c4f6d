#include "plugin/GlossolariaAudioProcessor.h"

#include "instrument/SampleChoice.h"
#include "loris/PartialUtils.h"
#include "parameters/InstrumentParameters.h"

#include "BenchmarkSounds.h"
#include "FixtureSounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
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
constexpr int blockSize = 256;
constexpr double blockSeconds = blockSize / hostRate;

/** Resident memory of the process and its high-water mark, in MB, after freed memory went back to the system. */
struct Resident
{
    static Resident now()
    {
        malloc_trim (0);
        Resident r;
        std::ifstream status ("/proc/self/status");
        for (std::string line; std::getline (status, line);)
        {
            if (line.rfind ("VmRSS:", 0) == 0)
                r.current = std::stod (line.substr (6)) / 1024.0;
            else if (line.rfind ("VmHWM:", 0) == 0)
                r.peak = std::stod (line.substr (6)) / 1024.0;
        }
        return r;
    }

    /** Lets the high-water mark restart from the current resident size. */
    static void resetPeak() { std::ofstream ("/proc/self/clear_refs") << "5"; }

    double current = 0.0;
    double peak = 0.0;
};

/** Note-ons (and their note-offs) of a chord of 16 notes around the sample's pitch. */
struct Chord
{
    Chord()
    {
        noteOns.ensureSize (1024);
        noteOffs.ensureSize (1024);
        for (int note = 61; note < 61 + GlossolariaAudioProcessor::numVoices; ++note)
        {
            noteOns.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            noteOffs.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }
    }

    juce::MidiBuffer noteOns, noteOffs;
};

/** A processor prepared at the host rate with a sound installed, and its block buffers. */
struct Instrument
{
    explicit Instrument (const std::string& sound)
    {
        processor.prepareToPlay (hostRate, blockSize);
        processor.installPartials (BenchmarkSounds::partials (sound));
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
    Chord chord;
    juce::MidiBuffer& noteOns = chord.noteOns;
    juce::MidiBuffer& noteOffs = chord.noteOffs;
    juce::MidiBuffer empty;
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

    void publish (benchmark::State& state, const std::string& sound)
    {
        std::sort (wallTimes.begin(), wallTimes.end());
        double total = 0.0;
        for (double time : wallTimes)
            total += time;
        state.counters["meanLoad"] = total / static_cast<double> (wallTimes.size()) / blockSeconds;
        state.counters["p99Load"] = wallTimes[wallTimes.size() * 99 / 100] / blockSeconds;
        state.counters["worstLoad"] = wallTimes.back() / blockSeconds;
        state.counters["worstCpuLoad"] = worstCpu / blockSeconds;
        state.counters["partials"] = static_cast<double> (BenchmarkSounds::partials (sound).size());
    }

private:
    std::vector<double> wallTimes;
    double worstCpu = 0.0;
};

// 16 note-ons at the first sample of one block: every voice starts and renders the whole block.
void sixteenNoteOnsInOneBlock (benchmark::State& state, const std::string& sound)
{
    Instrument instrument (sound);
    LoadReport report;
    for (auto _ : state)
    {
        const auto block = instrument.timedBlock (instrument.noteOns);
        state.SetIterationTime (block.wall);
        report.add (block);
        instrument.releaseAll();
    }
    report.publish (state, sound);
}

// 16 notes sounding: blocks over the whole length of the sound, chord after chord.
void sixteenNotesSounding (benchmark::State& state, const std::string& sound)
{
    Instrument instrument (sound);
    const auto& list = BenchmarkSounds::partials (sound);
    const double seconds = Loris::PartialUtils::timeSpan (list.begin(), list.end()).second;
    const long blocksPerNote = static_cast<long> (seconds / blockSeconds) + 1;
    LoadReport report;
    long block = 0;
    for (auto _ : state)
    {
        if (block++ % blocksPerNote == 0)
        {
            state.PauseTiming();
            instrument.releaseAll();
            instrument.processor.processBlock (instrument.buffer, instrument.noteOns);
            state.ResumeTiming();
        }
        const auto elapsed = instrument.timedBlock (instrument.empty);
        state.SetIterationTime (elapsed.wall);
        report.add (elapsed);
    }
    report.publish (state, sound);
}

// The whole install of a sound: master list, quantisation and the 16 voices' content. The peak counts
// what the install holds on top of the instance it replaces, the copy handed in included.
void installIntoSixteenVoices (benchmark::State& state, const std::string& sound)
{
    const auto& list = BenchmarkSounds::partials (sound);
    Instrument instrument (sound);
    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Loris::PartialList copy (list);
        const auto before = Resident::now();
        Resident::resetPeak();
        state.ResumeTiming();
        instrument.processor.installPartials (std::move (copy));
        state.PauseTiming();
        peak = std::max (peak, Resident::now().peak - before.current);
        state.ResumeTiming();
    }
    std::size_t breakpoints = 0;
    for (const auto& partial : list)
        breakpoints += partial.numBreakpoints();
    state.counters["partials"] = static_cast<double> (list.size());
    state.counters["breakpoints"] = static_cast<double> (breakpoints);
    state.counters["installPeakMB"] = peak;
}

// What one instance holds with a sound installed and 16 notes played through, above what the process held before it.
void instanceMemory (benchmark::State& state, const std::string& sound)
{
    Loris::PartialList copy (BenchmarkSounds::partials (sound));
    for (auto _ : state)
    {
        const auto before = Resident::now();
        Resident::resetPeak();
        double installed = 0.0, played = 0.0, peak = 0.0;
        {
            GlossolariaAudioProcessor processor;
            processor.prepareToPlay (hostRate, blockSize);
            processor.installPartials (copy);
            installed = Resident::now().current - before.current;
            Chord chord;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer empty;
            processor.processBlock (buffer, chord.noteOns);
            const auto& list = BenchmarkSounds::partials (sound);
            const double seconds = Loris::PartialUtils::timeSpan (list.begin(), list.end()).second;
            for (double t = 0.0; t < seconds; t += blockSeconds)
                processor.processBlock (buffer, empty);
            const auto after = Resident::now();
            played = after.current - before.current;
            peak = after.peak - before.current;
        }
        state.counters["installedMB"] = installed;
        state.counters["playedMB"] = played;
        state.counters["peakMB"] = peak;
    }
}

/** A stand-in for the host's audio thread: once per block period it takes the callback lock and
    processes a block, with 16 notes sounding, and keeps the longest lock wait and block time of each phase. */
class AudioLoop
{
public:
    explicit AudioLoop (Instrument& target) : instrument (target), thread ([this] { run(); }) { }

    ~AudioLoop()
    {
        stop = true;
        thread.join();
    }

    /** Clears the maxima and starts a new phase of measurement. */
    void startPhase()
    {
        resetRequested = true;
        while (resetRequested)
            std::this_thread::yield();
    }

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
void audioWaitDuringInstall (benchmark::State& state, const std::string& sound)
{
    Instrument instrument (sound);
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
            instrument.processor.installPartials (BenchmarkSounds::partials (sound));
        state.counters["installWorstBlockUs"] = loop.longestBlock() * 1.0e6;
        state.counters["installWorstBlockCpuUs"] = loop.longestBlockCpu() * 1.0e6;
        state.counters["installWorstWaitUs"] = loop.longestWait() * 1.0e6;
        state.counters["installBlocks"] = static_cast<double> (loop.blocks());
    }
    state.counters["blockUs"] = blockSeconds * 1.0e6;
}
// The whole road of a rendered note: the instance's own job reads and analyses the file and the result is
// installed; what the instance then holds above the process before it, and its peak, the analysis included.
void analysedInstanceMemory (benchmark::State& state, const std::string& sound)
{
    const auto& fixture = FixtureSounds::benchmarkSound (sound);
    for (auto _ : state)
    {
        const auto before = Resident::now();
        Resident::resetPeak();
        {
            GlossolariaAudioProcessor processor;
            auto& parameters = processor.getParameterSet();
            parameters.setData (InstrumentParameters::lastSamplePath, fixture.file, nullptr);
            SampleChoice (parameters).tuneTo (fixture.pitch);
            processor.prepareToPlay (hostRate, blockSize);
            processor.analyzeSample();
            const auto after = Resident::now();
            state.counters["partials"] = static_cast<double> (processor.copyPartials().size());
            state.counters["heldMB"] = after.current - before.current;
            state.counters["peakMB"] = after.peak - before.current;
        }
    }
}

// A host closing the instance while its loader thread restores a project naming the note, the job
// 0.2 s into reading and analysing it: the close stops the job rather than waiting for its end.
void closeDuringRestore (benchmark::State& state, const std::string& sound)
{
    const auto& fixture = FixtureSounds::benchmarkSound (sound);
    juce::MemoryBlock saved;
    {
        GlossolariaAudioProcessor source;
        auto& parameters = source.getParameterSet();
        parameters.setData (InstrumentParameters::lastSamplePath, fixture.file, nullptr);
        SampleChoice (parameters).tuneTo (fixture.pitch);
        source.getStateInformation (saved);
    }
    for (auto _ : state)
    {
        auto processor = std::make_unique<GlossolariaAudioProcessor>();
        std::thread loader ([&saved, instance = processor.get()] { instance->setStateInformation (saved.getData(), (int) saved.getSize()); });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        const auto start = Clock::now();
        processor.reset();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        loader.join();
    }
}

// An instance with a sound installed and no note, driven at the pace of a host's audio thread: the
// share of a core the whole process spends, every thread of the instance included, and the block times.
void idleInstance (benchmark::State& state, const std::string& sound)
{
    Instrument instrument (sound);
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
    const int blocks = static_cast<int> (2.0 / blockSeconds);
    for (auto _ : state)
    {
        LoadReport report;
        rusage start {};
        getrusage (RUSAGE_SELF, &start);
        const auto wallStart = Clock::now();
        auto deadline = wallStart;
        for (int block = 0; block < blocks; ++block)
        {
            deadline += period;
            std::this_thread::sleep_until (deadline);
            report.add (instrument.timedBlock (instrument.empty));
        }
        rusage end {};
        getrusage (RUSAGE_SELF, &end);
        const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
        const double cpu = seconds (end.ru_utime) - seconds (start.ru_utime) + seconds (end.ru_stime) - seconds (start.ru_stime);
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - wallStart).count());
        state.counters["processCoreShare"] = cpu / std::chrono::duration<double> (Clock::now() - wallStart).count();
        report.publish (state, sound);
    }
}

void registerSound (const std::string& sound)
{
    const auto add = [&sound] (const char* name, void (*function) (benchmark::State&, const std::string&))
    {
        return benchmark::RegisterBenchmark ((std::string (name) + "/" + sound).c_str(),
                                             [function, sound] (benchmark::State& s) { function (s, sound); });
    };
    add ("sixteenNoteOnsInOneBlock", sixteenNoteOnsInOneBlock)->UseManualTime()->Iterations (400)->Unit (benchmark::kMicrosecond);
    add ("sixteenNotesSounding", sixteenNotesSounding)->UseManualTime()->Iterations (4000)->Unit (benchmark::kMicrosecond);
    add ("idleInstance", idleInstance)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
    add ("installIntoSixteenVoices", installIntoSixteenVoices)->Iterations (5)->Unit (benchmark::kMillisecond);
    add ("instanceMemory", instanceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
    add ("audioWaitDuringInstall", audioWaitDuringInstall)->Iterations (1)->Unit (benchmark::kMillisecond);
    if (sound != "tone")
    {
        add ("analysedInstanceMemory", analysedInstanceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
        add ("closeDuringRestore", closeDuringRestore)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
    }
}
} // namespace

int main (int argc, char** argv)
{
    return BenchmarkSounds::run (argc, argv, registerSound);
}
