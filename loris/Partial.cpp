/*
 * Keeps a partial's breakpoints sorted by time and evaluates its parameters at arbitrary times.
 * Both insert and parametersAt find their place through the binary search in firstAtOrAfter, which
 * relies on that order. The accessors for the ends throw InvalidPartial when there is no
 * breakpoint.
 */
#include "Partial.h"

#include "PhaseMath.h"

#include <algorithm>
#include <iterator>

namespace Loris
{

Partial::const_iterator Partial::firstAtOrAfter (double time) const
{
    return std::lower_bound (breakpoints.begin(), breakpoints.end(), time, [] (const auto& entry, double t) { return entry.first < t; });
}

Partial::iterator Partial::insert (double time, const Breakpoint& bp)
{
    // The search returns a const iterator, so its offset is used to get a mutable one.
    const auto pos = breakpoints.begin() + (firstAtOrAfter (time) - breakpoints.cbegin());
    // pos is the first entry at or after time, so the difference is not negative. A breakpoint at
    // 0.5 ns is overwritten by one inserted at 0, and takes the new time too. Order holds because
    // the entry before pos is earlier than time.
    if (pos != breakpoints.end() && pos->first - time < minimumSpacing)
    {
        *pos = { time, bp };
        return pos;
    }
    if (pos != breakpoints.begin() && time - std::prev (pos)->first < minimumSpacing)
    {
        *std::prev (pos) = { time, bp };
        return std::prev (pos);
    }
    // Adding after the last time shifts nothing, while an earlier position moves every later
    // entry. If the array has to grow, all iterators and references into it become invalid.
    return breakpoints.emplace (pos, time, bp);
}

double Partial::startTime() const
{
    if (breakpoints.empty())
        LORIS_THROW (InvalidPartial, "Tried to find start time of a Partial with no Breakpoints.");
    return breakpoints.begin()->first;
}

double Partial::endTime() const
{
    if (breakpoints.empty())
        LORIS_THROW (InvalidPartial, "Tried to find end time of a Partial with no Breakpoints.");
    return breakpoints.rbegin()->first;
}

double Partial::duration() const
{
    return breakpoints.empty() ? 0.0 : breakpoints.rbegin()->first - breakpoints.begin()->first;
}

Breakpoint& Partial::first()
{
    if (breakpoints.empty())
        LORIS_THROW (InvalidPartial, "Tried find first Breakpoint in a Partial with no Breakpoints.");
    return breakpoints.begin()->second;
}

const Breakpoint& Partial::first() const
{
    // Reuses the non-const overload, which only reads, so that the check for emptiness stays in
    // one place.
    return const_cast<Partial&> (*this).first();
}

Breakpoint& Partial::last()
{
    if (breakpoints.empty())
        LORIS_THROW (InvalidPartial, "Tried find last Breakpoint in a Partial with no Breakpoints.");
    return breakpoints.rbegin()->second;
}

const Breakpoint& Partial::last() const
{
    return const_cast<Partial&> (*this).last();
}

double Partial::initialPhase() const
{
    if (breakpoints.empty())
        LORIS_THROW (InvalidPartial, "Tried find intial phase of a Partial with no Breakpoints.");
    return breakpoints.begin()->second.phase();
}

Breakpoint Partial::parametersAt (double time, double fadeTime) const
{
    if (breakpoints.empty())
        LORIS_THROW (InvalidPartial, "Tried to interpolate a Partial with no Breakpoints.");

    const auto& [startT, firstBp] = *breakpoints.begin();
    const auto& [endT, lastBp] = *breakpoints.rbegin();

    // The end times themselves are handled in these two branches, so the interpolation further
    // down has a breakpoint on either side.
    if (time <= startT)
    {
        const double before = startT - time;
        // The fade is linear: 0.25 s before the start with a fadeTime of 1 s leaves 0.75 of the
        // amplitude. A fadeTime of 0 gives amplitude 0, even at the start time itself.
        const double amp = (fadeTime > 0.0 && before < fadeTime) ? (1.0 - before / fadeTime) * firstBp.amplitude() : 0.0;
        return { firstBp.frequency(), amp, firstBp.bandwidth(), wrapPi (firstBp.phase() - twoPi * before * firstBp.frequency()) };
    }

    if (time >= endT)
    {
        const double after = time - endT;
        const double amp = (fadeTime > 0.0 && after < fadeTime) ? (1.0 - after / fadeTime) * lastBp.amplitude() : 0.0;
        return { lastBp.frequency(), amp, lastBp.bandwidth(), wrapPi (lastBp.phase() + twoPi * after * lastBp.frequency()) };
    }

    const auto hi = firstAtOrAfter (time);
    const auto lo = std::prev (hi);
    // Times increase strictly, so the divisor is above 0.
    const double alpha = (time - lo->first) / (hi->first - lo->first);
    const auto mix = [alpha] (double a, double b) { return alpha * b + (1.0 - alpha) * a; };
    const double freq = mix (lo->second.frequency(), hi->second.frequency());
    // Phase is integrated from lo at the mean of its frequency and the interpolated one: between
    // 100 Hz and 120 Hz the halfway frequency is 110 Hz, so the mean is 105 Hz. The phase stored
    // in hi plays no part.
    return { freq, mix (lo->second.amplitude(), hi->second.amplitude()), mix (lo->second.bandwidth(), hi->second.bandwidth()),
             wrapPi (lo->second.phase() + twoPi * (time - lo->first) * 0.5 * (lo->second.frequency() + freq)) };
}

} // namespace Loris
