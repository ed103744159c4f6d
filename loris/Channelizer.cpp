/*
 * Labels a partial by averaging its breakpoint frequencies as multiples of the reference and
 * rounding that mean to an integer.
 */
#include "Channelizer.h"

#include "Exception.h"

#include <climits>
#include <cmath>

namespace Loris
{

namespace
{
int truncateToLabel (double x)
{
    // Converting NaN or an out-of-range double to int is undefined behaviour, so NaN becomes 0 and
    // large values are clamped first.
    if (std::isnan (x))
        return 0;
    if (x >= static_cast<double> (INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double> (INT_MIN))
        return INT_MIN;
    return static_cast<int> (x);
}
} // namespace

Channelizer::Channelizer (double referenceFrequencyHz, double stretchFactor) : reference (referenceFrequencyHz), stretch (stretchFactor)
{
    if (referenceFrequencyHz <= 0.0)
        LORIS_THROW (InvalidArgument, "Channelizer reference frequency must be positive.");
    if (stretchFactor < 0.0)
        LORIS_THROW (InvalidArgument, "Channelizer stretch factor must be non-negative.");
}

void Channelizer::channelize (Partial& partial) const
{
    if (partial.empty())
        return;

    // Every breakpoint weighs the same, whatever its amplitude.
    double sum = 0.0;
    for (const auto& [time, bp] : partial)
        sum += bp.frequency() / reference;
    // Adding 0.5 before truncating rounds a positive mean to nearest: 2.6 becomes 3.1 and gives
    // label 3.
    partial.setLabel (truncateToLabel (sum / static_cast<double> (partial.numBreakpoints()) + 0.5));
}

} // namespace Loris
