#include "SynthesisTables.h"

#include "loris/PartialUtils.h"
#include "loris/PhaseMath.h"

#include <algorithm>

SynthesisTables::SynthesisTables (const Loris::PartialList& partials, double fadeTime)
    : soundEnd (Loris::PartialUtils::timeSpan (partials.begin(), partials.end()).second + fadeTime)
{
    std::size_t numEntries = 0;
    for (const auto& partial : partials)
        numEntries += partial.numBreakpoints() + 2;

    records.reserve (partials.size());
    entries.reserve (numEntries);
    for (const auto& partial : partials)
        addRecord (partial, fadeTime);
    for (const auto& entry : entries)
        loudest = std::max (loudest, static_cast<double> (entry.amplitude));
}

std::size_t SynthesisTables::bufferLength (double sampleRate) const noexcept
{
    return static_cast<std::size_t> (static_cast<unsigned> (soundEnd * sampleRate)) + 1;
}

// The fade-in and fade-out entries take the frequency of their neighbour at zero amplitude. Every partial
// begins with phase 0 at its fade-in entry; at a ratio r the phase at an entry is r times the stored one.
void SynthesisTables::addRecord (const Loris::Partial& partial, double fadeTime)
{
    const double start = partial.startTime();
    records.push_back ({ static_cast<std::uint32_t> (entries.size()), static_cast<std::int32_t> (partial.numBreakpoints() + 2) });

    double phase = 0.0;
    auto add = [this, &phase] (double time, double frequency, double amplitude)
    {
        if (entries.size() > records.back().firstEntry)
            phase += Loris::twoPi * entries.back().frequency * (time - entries.back().time);
        entries.push_back ({ time, frequency, phase, static_cast<float> (amplitude) });
    };
    add (start > fadeTime ? start - fadeTime : 0.0, partial.first().frequency(), 0.0);
    for (const auto& [time, breakpoint] : partial)
        add (time, breakpoint.frequency(), breakpoint.amplitude());
    add (partial.endTime() + fadeTime, partial.last().frequency(), 0.0);
}
