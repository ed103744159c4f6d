/*
 * Checks a single-precision cosine, scalar and four-lane, at points swept evenly from -16 pi to 16
 * pi. The scalar result is measured against the double-precision std::cos; the lanes must then
 * equal the scalar result exactly, so its accuracy speaks for theirs.
 */
#include "VectorCosine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double range = 16.0 * pi;
constexpr int steps = 1 << 20;

float sweepPoint (int i)
{
    return static_cast<float> (-range + 2.0 * range * i / steps);
}
} // namespace

TEST (VectorCosine, ScalarMatchesDoubleCosineToSinglePrecision)
{
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        const float x = sweepPoint (i);
        worst = std::max (worst, std::abs (CephesCosine::cosine (x) - std::cos (static_cast<double> (x))));
    }
    EXPECT_LT (worst, 1.2e-7);
}

TEST (VectorCosine, FourLanesEqualTheScalarPolynomialBitForBit)
{
    for (int i = 0; i + 3 <= steps; i += 4)
    {
        // Negating the third lane puts both signs into one call, which neighbouring points alone
        // would rarely do.
        const float in[4] = { sweepPoint (i), sweepPoint (i + 1), -sweepPoint (i + 2), sweepPoint (i + 3) };
        float out[4];
        CephesCosine::cosine4 (in, out);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (out[lane], CephesCosine::cosine (in[lane])) << "x = " << in[lane];
    }
}

TEST (VectorCosine, ExactAtQuarterTurns)
{
    // Rounded to float, pi / 2 is about 4.4e-8 too large, so its cosine is not quite 0; the
    // tolerance allows for that.
    const float in[4] = { 0.0f, static_cast<float> (pi / 2), static_cast<float> (pi), static_cast<float> (-3 * pi / 2) };
    const float expected[4] = { 1.0f, 0.0f, -1.0f, 0.0f };
    float out[4];
    CephesCosine::cosine4 (in, out);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR (out[lane], expected[lane], 2.0e-7) << "lane " << lane;
}
