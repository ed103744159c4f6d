/*
 * Tests the wrapping of phase angles, first on chosen values with known results and then on random
 * ones from a fixed seed.
 */
#include "loris/PhaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct WrapCase
{
    double x;
    double expected;
};
} // namespace

TEST (WrapPhase, MapsIntoHalfOpenInterval)
{
    // Both -pi and pi must give pi. One turn is added to -7.0, giving about -0.717; sixteen are
    // taken from 100.0, giving about -0.531.
    const WrapCase cases[] = {
        { 0.0, 0.0 },
        { 1.0, 1.0 },
        { -1.0, -1.0 },
        { pi, pi },
        { -pi, pi },
        { 3.0 * pi, pi },
        { 2.0 * pi + 0.1, 0.1 },
        { -7.0, 2.0 * pi - 7.0 },
        { 100.0, 100.0 - 32.0 * pi },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Loris::wrapPi (c.x), c.expected, 1.0e-12) << "x = " << c.x;
}

TEST (WrapPhase, KeepsTheAngleAndStaysInRange)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> phase (-1000.0, 1000.0);
    for (int i = 0; i < 10000; ++i)
    {
        const double x = phase (random);
        const double wrapped = Loris::wrapPi (x);
        EXPECT_GE (wrapped, -pi - 1.0e-12);
        EXPECT_LE (wrapped, pi + 1.0e-12);
        // Sine and cosine together fix the angle up to whole turns; cosine alone would accept the
        // wrong sign.
        EXPECT_NEAR (std::cos (wrapped), std::cos (x), 1.0e-9);
        EXPECT_NEAR (std::sin (wrapped), std::sin (x), 1.0e-9);
    }
}
