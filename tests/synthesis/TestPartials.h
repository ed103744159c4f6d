#pragma once

#include "loris/PartialList.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace testpartials
{
/** A partial of constant frequency and amplitude with breakpoints every step seconds over [start, end]. */
inline Loris::Partial steadyPartial (double frequency, double amplitude, double start, double end, double step)
{
    Loris::Partial p;
    const int count = static_cast<int> (std::round ((end - start) / step));
    for (int i = 0; i <= count; ++i)
        p.insert (start + i * step, Loris::Breakpoint (frequency, amplitude, 0.0, 0.0));
    return p;
}

/** Random partials sorted by start time: wandering frequencies (some above Nyquist when transposed),
    amplitudes with exact zeros, uneven spacing with some breakpoints closer than a sample. */
inline Loris::PartialList randomPartials (unsigned seed, int count)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    Loris::PartialList list;
    for (int n = 0; n < count; ++n)
    {
        Loris::Partial p;
        double time = unit (random) < 0.15 ? 0.0005 * unit (random) : 0.3 * unit (random);
        double frequency = 50.0 + 11000.0 * unit (random) * unit (random);
        const int breakpoints = 1 + static_cast<int> (40 * unit (random));
        for (int i = 0; i < breakpoints; ++i)
        {
            const double amplitude = unit (random) < 0.1 ? 0.0 : 0.2 * unit (random);
            p.insert (time, Loris::Breakpoint (frequency, amplitude, unit (random), 6.0 * unit (random) - 3.0));
            time += unit (random) < 0.05 ? 5.0e-6 : 0.0005 + 0.012 * unit (random);
            frequency *= 0.97 + 0.06 * unit (random);
        }
        list.push_back (p);
    }
    list.sort ([] (const Loris::Partial& a, const Loris::Partial& b) { return a.startTime() < b.startTime(); });
    return list;
}

/** Frequency (Hz) from the interpolated zero crossings of samples [from, to). */
inline double zeroCrossingFrequency (const std::vector<double>& x, std::size_t from, std::size_t to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t k = from; k + 1 < to; ++k)
    {
        if ((x[k] < 0.0) == (x[k + 1] < 0.0))
            continue;
        const double at = static_cast<double> (k) + x[k] / (x[k] - x[k + 1]);
        if (crossings++ == 0)
            first = at;
        last = at;
    }
    return (crossings - 1) / 2.0 / ((last - first) / sampleRate);
}

/** Root mean square of samples [from, to). */
inline double rms (const std::vector<double>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t k = from; k < to; ++k)
        sum += x[k] * x[k];
    return std::sqrt (sum / static_cast<double> (to - from));
}
} // namespace testpartials
