#include "SynthesisTables.h"

#include "loris/PartialUtils.h"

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
}

std::size_t SynthesisTables::bufferLength (double sampleRate) const noexcept
{
    return static_cast<std::size_t> (static_cast<unsigned> (soundEnd * sampleRate)) + 1;
}

// The fade-in and fade-out entries take the frequency of their neighbour at zero amplitude.
void SynthesisTables::addRecord (const Loris::Partial& partial, double fadeTime)
{
    const double start = partial.startTime();
    records.push_back ({ entries.size(), static_cast<int> (partial.numBreakpoints() + 2) });

    entries.push_back ({ start > fadeTime ? start - fadeTime : 0.0, partial.first().frequency(), 0.0, 0.0 });
    for (const auto& [time, breakpoint] : partial)
        entries.push_back ({ time, breakpoint.frequency(), breakpoint.amplitude(), breakpoint.bandwidth() });
    entries.push_back ({ partial.endTime() + fadeTime, partial.last().frequency(), 0.0, 0.0 });
}
