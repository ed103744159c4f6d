/*
 * Checks that quantising moves breakpoints to multiples of an interval without altering the sound
 * they describe. A steady sinusoid with slowly rising amplitude supplies expected values at any
 * time, so moved breakpoints can be checked against the formula. Further tests cover collisions on
 * one grid step and input that must stay untouched.
 */
#include "loris/PhaseMath.h"
#include "loris/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double interval = 1.0 / 44100.0;
constexpr double frequency = 440.0;

double amplitudeAt (double t)
{
    return 0.2 + 0.1 * t;
}

// A steady 440 Hz cosine sampled at irregular times, as analysis produces them.
Loris::Partial steadyPartial (std::vector<double>& times)
{
    Loris::Partial p;
    p.setLabel (3);
    for (int i = 0; i < 40; ++i)
    {
        // The jitter of up to 33 µs exceeds one grid step of about 22.7 µs, but the 1.4 ms spacing
        // keeps the times ordered and their grid steps distinct.
        const double t = 0.1 + 0.0014 * i + 3.3e-5 * std::sin (1.7 * i);
        times.push_back (t);
        p.insert (t, Loris::Breakpoint (frequency, amplitudeAt (t), 0.0, Loris::wrapPi (Loris::twoPi * frequency * t)));
    }
    return p;
}

TEST (Resampler, MovesBreakpointsOntoTheGridKeepingTheSinusoid)
{
    std::vector<double> original;
    auto p = steadyPartial (original);
    Loris::Resampler resampler (interval);
    resampler.setPhaseCorrect (true);
    resampler.quantize (p);

    ASSERT_EQ (p.numBreakpoints(), original.size());
    EXPECT_EQ (p.label(), 3);
    std::size_t i = 0;
    for (const auto& [t, bp] : p)
    {
        const double steps = t / interval;
        EXPECT_NEAR (steps, std::round (steps), 1e-6);
        // Rounding to the nearest step moves a breakpoint by at most half an interval.
        EXPECT_LE (std::abs (t - original[i]), 0.5 * interval + 1e-12);
        EXPECT_NEAR (bp.frequency(), frequency, 1e-9);
        EXPECT_NEAR (std::remainder (bp.phase() - Loris::twoPi * frequency * t, Loris::twoPi), 0.0, 1e-6);
        EXPECT_LE (std::abs (bp.phase()), Loris::pi);
        // Between the original ends, interpolation reproduces the linear amplitude. The first and
        // last breakpoints may move outside that span, where the amplitude fades instead, so they
        // get a looser bound.
        const bool interior = i > 0 && i + 1 < original.size();
        EXPECT_NEAR (bp.amplitude(), amplitudeAt (t), interior ? 1e-12 : 1e-5);
        ++i;
    }
}

TEST (Resampler, FirstBreakpointToReachAGridStepWins)
{
    Loris::Partial p;
    // Both 100.2 and 100.4 round to step 100; the first keeps it and the 510 Hz breakpoint is
    // dropped.
    p.insert (100.2 * interval, Loris::Breakpoint (500.0, 0.1, 0.0));
    p.insert (100.4 * interval, Loris::Breakpoint (510.0, 0.3, 0.0));
    p.insert (103.0 * interval, Loris::Breakpoint (520.0, 0.5, 0.0));
    Loris::Resampler resampler (interval);
    resampler.setPhaseCorrect (false);
    resampler.quantize (p);

    ASSERT_EQ (p.numBreakpoints(), 2u);
    EXPECT_NEAR (p.startTime() / interval, 100.0, 1e-9);
    // Step 100 lies 0.2 intervals before the original start, so the amplitude has already faded by
    // that fraction of a second.
    EXPECT_NEAR (p.first().amplitude(), 0.1 * (1.0 - 0.2 * interval), 1e-12);
    EXPECT_NEAR (p.endTime() / interval, 103.0, 1e-9);
}

TEST (Resampler, LeavesPartialsItCannotQuantizeUnchanged)
{
    Loris::Partial empty;
    Loris::Resampler (interval).quantize (empty);
    EXPECT_TRUE (empty.empty());

    std::vector<double> times;
    auto p = steadyPartial (times);
    // A NaN interval defines no grid, so the times must stay exactly as they were.
    Loris::Resampler (std::nan ("")).quantize (p);
    EXPECT_EQ (p.numBreakpoints(), times.size());
    EXPECT_EQ (p.startTime(), times.front());
}
} // namespace
