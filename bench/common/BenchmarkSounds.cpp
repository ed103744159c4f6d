/*
 * Looks up benchmark sounds by name, sending "tone" to BenchmarkTone and other names to
 * FixtureSounds, and provides the shared main that registers and runs a program's benchmarks for
 * each of them.
 */
#include "BenchmarkSounds.h"

#include "BenchmarkTone.h"
#include "FixtureSounds.h"

#include <benchmark/benchmark.h>

namespace
{
const std::string toneName = "tone";
constexpr int toneSeconds = 20;
} // namespace

std::vector<std::string> BenchmarkSounds::names()
{
    auto all = FixtureSounds::benchmarkNames();
    all.insert (all.begin(), toneName);
    return all;
}

const Loris::PartialList& BenchmarkSounds::partials (const std::string& name)
{
    if (name == toneName)
        return BenchmarkTone::partials (toneSeconds);
    return FixtureSounds::benchmarkSound (name).partials;
}

double BenchmarkSounds::pitch (const std::string& name)
{
    if (name == toneName)
        return BenchmarkTone::pitch;
    return FixtureSounds::benchmarkSound (name).pitch;
}

int BenchmarkSounds::run (int argc, char** argv, void (*registerSound) (const std::string& name))
{
    // Registration has to come first: RunSpecifiedBenchmarks selects from what is registered by
    // then.
    for (const auto& name : names())
        registerSound (name);
    benchmark::Initialize (&argc, argv);
    // Initialize has removed the flags it knows, so whatever is left ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
