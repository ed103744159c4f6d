/*
 * Pins down how a partial stores breakpoints and what is derived from them: the time span of a
 * range, the energy bookkeeping of noise and the parameters at arbitrary times. The parameterised
 * cases state inputs beside expected results, and the fixed tests build small partials by
 * insertion.
 */
#include "loris/Partial.h"
#include "loris/PartialList.h"
#include "loris/PartialUtils.h"
#include "loris/PhaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Loris::Breakpoint;
using Loris::Partial;

// The 300 Hz breakpoint goes in at secondTime; expectedTimes lists all the times left afterwards.
struct InsertionCase
{
    double secondTime;
    std::vector<double> expectedTimes;
};

class PartialInsertion : public ::testing::TestWithParam<InsertionCase>
{
};

TEST_P (PartialInsertion, ReplacesABreakpointWithinOneNanosecond)
{
    Partial p;
    p.insert (1.0, Breakpoint (100.0, 0.1, 0.0));
    p.insert (2.0, Breakpoint (200.0, 0.1, 0.0));
    p.insert (GetParam().secondTime, Breakpoint (300.0, 0.1, 0.0));

    std::vector<double> times;
    for (const auto& [t, bp] : p)
        times.push_back (t);
    EXPECT_EQ (times, GetParam().expectedTimes);
    // The equality checks both directions: the new breakpoint sits at its own time, and no other
    // breakpoint took its values.
    for (const auto& [t, bp] : p)
        EXPECT_EQ (bp.frequency() == 300.0, t == GetParam().secondTime) << t;
}

// A breakpoint 0.9 ns from 1.0 replaces it and brings its own time along, so 1.0 vanishes from the
// list. At 2 ns the two are distinct and three times remain.
INSTANTIATE_TEST_SUITE_P (Times, PartialInsertion,
                          ::testing::Values (InsertionCase { 1.0, { 1.0, 2.0 } }, InsertionCase { 1.0 + 0.9e-9, { 1.0 + 0.9e-9, 2.0 } },
                                             InsertionCase { 1.0 - 0.9e-9, { 1.0 - 0.9e-9, 2.0 } },
                                             InsertionCase { 1.0 + 2e-9, { 1.0, 1.0 + 2e-9, 2.0 } },
                                             InsertionCase { 2.0 - 0.5e-9, { 1.0, 2.0 - 0.5e-9 } },
                                             InsertionCase { 0.5, { 0.5, 1.0, 2.0 } }));

TEST (PartialInsertion, PrefersTheLaterNeighbourWhenBothAreClose)
{
    Partial p;
    p.insert (1.0, Breakpoint (100.0, 0.1, 0.0));
    p.insert (1.0 + 1.5e-9, Breakpoint (200.0, 0.1, 0.0));
    // This lies 0.8 ns after the first and 0.7 ns before the second, within reach of both; only
    // the second gives way.
    p.insert (1.0 + 0.8e-9, Breakpoint (300.0, 0.1, 0.0));
    ASSERT_EQ (p.numBreakpoints(), 2u);
    EXPECT_EQ (p.first().frequency(), 100.0);
    EXPECT_EQ (p.last().frequency(), 300.0);
}

// Equal times collapse into one breakpoint, which gives a partial of zero duration.
Partial span (double start, double end)
{
    Partial p;
    p.insert (start, Breakpoint (100.0, 0.1, 0.0));
    p.insert (end, Breakpoint (100.0, 0.1, 0.0));
    return p;
}

TEST (TimeSpan, CoversEveryPartial)
{
    const Loris::PartialList none;
    EXPECT_EQ (Loris::PartialUtils::timeSpan (none.begin(), none.end()), std::make_pair (0.0, 0.0));

    // Start and end come from different partials here, so the minimum and maximum must be searched
    // separately.
    const Loris::PartialList two { span (0.5, 0.7), span (0.2, 0.6) };
    EXPECT_EQ (Loris::PartialUtils::timeSpan (two.begin(), two.end()), std::make_pair (0.2, 0.7));

    const Loris::PartialList one { span (1.5, 1.5) };
    EXPECT_EQ (Loris::PartialUtils::timeSpan (one.begin(), one.end()), std::make_pair (1.5, 1.5));

    // An empty partial has no start or end to contribute, so the span throws, although its
    // duration alone is 0.
    const Loris::PartialList withEmpty { span (0.5, 0.7), Partial() };
    EXPECT_THROW (Loris::PartialUtils::timeSpan (withEmpty.begin(), withEmpty.end()), Loris::InvalidPartial);
    EXPECT_EQ (Partial().duration(), 0.0);
}

struct NoiseCase
{
    double amplitude, bandwidth, energy;
    double expectedAmplitude, expectedBandwidth;
};

class AddNoiseEnergy : public ::testing::TestWithParam<NoiseCase>
{
};

TEST_P (AddNoiseEnergy, AmplitudeCarriesTheTotalEnergy)
{
    const auto c = GetParam();
    Breakpoint bp (440.0, c.amplitude, c.bandwidth);
    bp.addNoiseEnergy (c.energy);
    EXPECT_NEAR (bp.amplitude(), c.expectedAmplitude, 1e-12);
    EXPECT_NEAR (bp.bandwidth(), c.expectedBandwidth, 1e-12);
}

// Energy is amplitude squared. For 2.0, 0.25 and 4.0 the total is 4 + 4 = 8 and the noise part
// 0.25 * 4 + 4 = 5, hence sqrt(8) and 5/8. Adding -1.0 instead leaves a total of 3 and no noise.
INSTANTIATE_TEST_SUITE_P (Cases, AddNoiseEnergy,
                          ::testing::Values (NoiseCase { 1.0, 0.0, 1.0, std::sqrt (2.0), 0.5 }, NoiseCase { 2.0, 0.25, 0.0, 2.0, 0.25 },
                                             NoiseCase { 2.0, 0.25, 4.0, std::sqrt (8.0), 5.0 / 8.0 },
                                             NoiseCase { 0.5, 0.0, 0.0, 0.5, 0.0 }, NoiseCase { 2.0, 0.25, -1.0, std::sqrt (3.0), 0.0 },
                                             NoiseCase { 0.0, 0.0, 0.09, 0.3, 1.0 }));

TEST (ParametersAt, InterpolatesInsideAndFadesOutside)
{
    Partial p;
    p.insert (1.0, Breakpoint (100.0, 0.2, 0.1, 0.5));
    p.insert (2.0, Breakpoint (300.0, 0.4, 0.3, 0.0));

    const auto mid = p.parametersAt (1.5);
    EXPECT_NEAR (mid.frequency(), 200.0, 1e-12);
    EXPECT_NEAR (mid.amplitude(), 0.3, 1e-12);
    EXPECT_NEAR (mid.bandwidth(), 0.2, 1e-12);
    // Frequency climbs from 100 to 200 Hz over this half second, so the phase advances at the mean
    // of 150 Hz from the first breakpoint's 0.5. The remainder compares modulo a full turn.
    EXPECT_NEAR (std::remainder (mid.phase() - (0.5 + Loris::twoPi * 0.5 * 150.0), Loris::twoPi), 0.0, 1e-9);

    // A quarter second outside a fade of 1.0 leaves three quarters of the amplitude, while the
    // phase runs backwards at the first frequency.
    const auto before = p.parametersAt (0.75, 1.0);
    EXPECT_NEAR (before.amplitude(), 0.75 * 0.2, 1e-12);
    EXPECT_NEAR (std::remainder (before.phase() - (0.5 - Loris::twoPi * 0.25 * 100.0), Loris::twoPi), 0.0, 1e-9);
    EXPECT_EQ (p.parametersAt (0.5).amplitude(), 0.0);
    // The end time still belongs to the partial, so no fade applies; beyond it the last frequency
    // is held.
    EXPECT_EQ (p.parametersAt (2.0).amplitude(), 0.4);
    EXPECT_EQ (p.parametersAt (2.5).frequency(), 300.0);
}
} // namespace
