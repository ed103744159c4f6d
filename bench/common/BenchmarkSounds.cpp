#include "BenchmarkSounds.h"

#include "BenchmarkTone.h"
#include "FixtureSounds.h"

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
