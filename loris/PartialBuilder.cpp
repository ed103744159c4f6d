/*
 * Joins the peaks of successive frames into partials by closeness in frequency. buildFrame walks
 * the sorted peaks with a cursor into eligible; closestEligible proposes a partial and matches
 * decides whether the peak extends it or starts a new one. The partials touched in a frame become
 * the candidates for the next.
 */
#include "PartialBuilder.h"

#include <algorithm>
#include <cmath>

namespace Loris
{

PartialBuilder::PartialBuilder (double maxDriftHz, std::size_t maxPeaks) : maxDrift (maxDriftHz)
{
    eligible.reserve (maxPeaks);
    extended.reserve (maxPeaks);
}

double PartialBuilder::endFrequency (std::size_t candidate) const
{
    // The breakpoint with the latest time, which is not always the one added last.
    return eligible[candidate]->last().frequency();
}

void PartialBuilder::buildFrame (std::vector<SpectralPeak>& peaks)
{
    // Rising frequency lets the cursor move forward only. At equal frequency the louder peak is
    // tried first.
    std::sort (peaks.begin(), peaks.end(),
               [] (const SpectralPeak& a, const SpectralPeak& b)
               {
                   const double x = a.breakpoint.frequency(), y = b.breakpoint.frequency();
                   return x < y || (x == y && a.breakpoint.amplitude() > b.breakpoint.amplitude());
               });

    extended.clear();
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < peaks.size(); ++i)
    {
        std::size_t next = cursor;
        const std::size_t candidate = closestEligible (cursor, peaks[i].breakpoint.frequency(), next);
        if (matches (candidate, peaks, i))
        {
            eligible[candidate]->insert (peaks[i].time, peaks[i].breakpoint);
            extended.push_back (eligible[candidate]);
        }
        else
        {
            // A std::list does not move its elements when it grows, so the pointers in eligible
            // and extended stay valid. A vector of partials would break them.
            partials.emplace_back().insert (peaks[i].time, peaks[i].breakpoint);
            extended.push_back (&partials.back());
        }
        cursor = next;
    }
    // Partials that got no peak in this frame drop out here and cannot be extended again.
    eligible.swap (extended);
}

std::size_t PartialBuilder::closestEligible (std::size_t cursor, double frequency, std::size_t& next) const
{
    // Moves past partials ending below the frequency, then picks the nearer of the last of
    // those and the first one ending at or above it.
    next = cursor;
    if (cursor >= eligible.size() || ! (endFrequency (cursor) < frequency))
        return cursor;

    ++next;
    // With partials ending at 100, 200 and 300 Hz, cursor 0 and a peak at 210 Hz, the loop stops
    // with cursor at 200 and next at 300. The distances are 10 and 90, so 200 wins; an equal
    // distance also goes to the lower one.
    while (next < eligible.size() && endFrequency (next) < frequency)
    {
        ++next;
        ++cursor;
    }
    if (next < eligible.size() && std::abs (endFrequency (next) - frequency) < std::abs (endFrequency (cursor) - frequency))
        return next;
    return cursor;
}

bool PartialBuilder::matches (std::size_t candidate, const std::vector<SpectralPeak>& peaks, std::size_t index) const
{
    if (candidate >= eligible.size())
        return false;
    // The drift must be strictly below maxDrift. For an end at 200 Hz, a peak at 195 Hz is refused
    // if the next one lies at 202 Hz, since 2 is less than 5.
    const double end = endFrequency (candidate);
    const double distance = std::abs (end - peaks[index].breakpoint.frequency());
    if (! (maxDrift > distance))
        return false;
    // A closer next peak gets this partial instead.
    return ! (index + 1 < peaks.size() && std::abs (end - peaks[index + 1].breakpoint.frequency()) < distance);
}

PartialList PartialBuilder::takePartials()
{
    // These pointers refer to partials about to be handed over, so they must go, or the next frame
    // would extend partials the caller now owns.
    eligible.clear();
    extended.clear();
    PartialList out;
    out.swap (partials);
    return out;
}

} // namespace Loris
