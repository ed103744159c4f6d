#pragma once

#include "loris/Partial.h"

#include <algorithm>

/** Measures of one analysed partial that tests compare with the tone they analysed. */
namespace partialmeasures
{
/** The mean of the partial's breakpoint frequencies, in Hz. */
inline double meanFrequency (const Loris::Partial& partial)
{
    double sum = 0.0;
    for (const auto& [time, bp] : partial)
        sum += bp.frequency();
    return sum / static_cast<double> (partial.numBreakpoints());
}

/** The largest of the partial's breakpoint amplitudes. */
inline double peakAmplitude (const Loris::Partial& partial)
{
    double peak = 0.0;
    for (const auto& [time, bp] : partial)
        peak = std::max (peak, bp.amplitude());
    return peak;
}
} // namespace partialmeasures
