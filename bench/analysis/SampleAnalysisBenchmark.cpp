/*
 * Times the whole sample analysis and the pitch detection on a generated tone. Each benchmark
 * writes the tone to a temporary WAV before its timed loop and deletes the file afterwards.
 * Besides the time per second of audio, each reports a figure of its result, so that a change in
 * speed can be seen next to a change in outcome.
 */
#include "analysis/PitchDetector.h"
#include "analysis/SampleAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double seconds = 20.0;

// Ten harmonics of 220 Hz with a 5 Hz, 0.5 % vibrato and a little white noise, as a 24-bit WAV.
juce::File writeVibratoTone (double sampleRate = 44100.0)
{
    const auto frames = static_cast<int> (seconds * sampleRate);
    std::vector<float> x (static_cast<std::size_t> (frames));
    // The fixed seed repeats the same noise on each run, which keeps timings comparable.
    std::mt19937 random (1234);
    std::uniform_real_distribution<double> noise (-0.002, 0.002);
    const double twoPi = juce::MathConstants<double>::twoPi;
    double phase = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double> (n) / sampleRate;
        const double f0 = 220.0 * (1.0 + 0.005 * std::sin (twoPi * 5.0 * t));
        double value = noise (random);
        // The harmonics peak at 0.3 * (1 + 1/2 + ... + 1/10), about 0.88, so even with the noise
        // the signal stays below full scale and is not clipped.
        for (int k = 1; k <= 10; ++k)
            value += (0.3 / k) * std::cos (k * phase);
        x[n] = static_cast<float> (value);
        // Summing the phase keeps the wave continuous while f0 moves between 218.9 and 221.1 Hz.
        // Wrapping at a full turn changes nothing, because k is a whole number.
        phase = std::fmod (phase + twoPi * f0 / sampleRate, twoPi);
    }

    const auto file
        = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("glossolaria-bench", ".wav", false);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 24, {}, 0));
    // The writer now owns the stream and deletes it; keeping it here too would delete it twice.
    // The writer's own end, on return, completes the WAV header before a caller opens the file.
    stream.release();
    const float* channels[] = { x.data() };
    writer->writeFromFloatArrays (channels, 1, frames);
    return file;
}

void reportAudioSeconds (benchmark::State& state)
{
    // The rate counts 20 s of audio per iteration and is then inverted: 3 iterations in 6 s give
    // 10 s of audio per second, reported as 0.1.
    state.counters["s_per_audio_s"]
        = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void sampleAnalysis (benchmark::State& state)
{
    const auto file = writeVibratoTone();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    SampleAnalyzer analyzer (formats, "Glossolaria is loading...");
    SampleAnalyzer::Settings settings;
    settings.sound.filePath = file.getFullPathName();
    settings.sound.frequencyResolution = static_cast<double> (state.range (0));
    settings.samplePitch = 220.0;

    for (auto _ : state)
        if (analyzer.runAndWait (settings) != SampleAnalyzer::Outcome::analysed)
            state.SkipWithError ("the analysis failed");

    reportAudioSeconds (state);
    state.counters["partials"] = static_cast<double> (analyzer.copyPartials().size());
    file.deleteFile();
}

// As the editor does it: read the whole file, then detect on channel 0. The argument is the sample
// rate: the lags searched, and with them the work per second of audio, grow with it.
void pitchDetection (benchmark::State& state)
{
    const auto file = writeVibratoTone (static_cast<double> (state.range (0)));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    double pitch = 0.0;

    for (auto _ : state)
    {
        // Opening and reading the file is inside the loop, so it counts towards the measured time.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        PitchDetector detector;
        detector.setSampleRate (reader->sampleRate);
        pitch = detector.detectPitch (buffer.getWritePointer (0), buffer.getNumSamples());
    }

    reportAudioSeconds (state);
    state.counters["pitch_hz"] = pitch;
    file.deleteFile();
}

// The analysis runs on the analyzer's own thread while this one waits, so only real time covers
// the work; this thread's CPU time would miss it.
BENCHMARK (sampleAnalysis)->Arg (40)->Arg (176)->Unit (benchmark::kSecond)->Iterations (3)->UseRealTime();
BENCHMARK (pitchDetection)->Arg (44100)->Arg (96000)->Unit (benchmark::kMillisecond);
} // namespace
