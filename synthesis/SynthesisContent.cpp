#include "SynthesisContent.h"

#include "loris/PartialUtils.h"

SynthesisContent::SynthesisContent (const Loris::PartialList& partials, double rate, double fadeTime)
    : sampleRate (rate),
      soundEnd (Loris::PartialUtils::timeSpan (partials.begin(), partials.end()).second + fadeTime)
{
    buffer.assign (bufferLength (soundEnd, rate), 0.0);

    records.reserve (partials.size());
    for (const auto& partial : partials)
        records.push_back (makeRecord (partial, fadeTime));

    active.allocate (records.size());
}

std::size_t SynthesisContent::bufferLength (double soundEnd, double sampleRate) noexcept
{
    return static_cast<std::size_t> (static_cast<unsigned> (soundEnd * sampleRate)) + 1;
}

// The fade-in and fade-out entries take the frequency of their neighbour at zero amplitude;
// their phases are computed when the record is played.
SynthPartial SynthesisContent::makeRecord (const Loris::Partial& partial, double fadeTime)
{
    SynthPartial record;
    const double start = partial.startTime();
    record.startTime = start > fadeTime ? start - fadeTime : 0.0;

    record.breakpoints.reserve (partial.numBreakpoints() + 2);
    record.breakpoints.emplace_back (record.startTime, Loris::Breakpoint (partial.first().frequency(), 0.0, 0.0));
    for (const auto& entry : partial)
        record.breakpoints.push_back (entry);
    record.breakpoints.emplace_back (partial.endTime() + fadeTime, Loris::Breakpoint (partial.last().frequency(), 0.0, 0.0));

    record.numBreakpoints = static_cast<int> (record.breakpoints.size());
    return record;
}
