/*
 * Checks the Kaiser window from its shape parameter through the Bessel series to the sampled
 * values and their derivative. The references are independent of the class: closed formulas, the
 * standard library's Bessel functions and central differences.
 */
#include "loris/Exception.h"
#include "loris/KaiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Loris::KaiserWindow;

TEST (KaiserWindow, ShapeFollowsTheAttenuationFormulas)
{
    EXPECT_NEAR (KaiserWindow::shapeForAttenuation (90.0), 11.977794, 1e-12);
    EXPECT_NEAR (KaiserWindow::shapeForAttenuation (40.0), 0.76609 * std::pow (26.74, 0.4) + 0.09834 * 26.74, 1e-12);
    // Shape zero means a rectangular window, the lower limit; a negative attenuation is rejected.
    EXPECT_EQ (KaiserWindow::shapeForAttenuation (13.0), 0.0);
    EXPECT_THROW (KaiserWindow::shapeForAttenuation (-1.0), Loris::InvalidArgument);
}

TEST (KaiserWindow, BesselSeriesAgreeWithTheExactFunctionsToTheirLooseTolerance)
{
    for (double x : { 0.5, 2.0, 6.0, 11.977794 })
    {
        // Dividing by the exact value makes the tolerance relative, which matters because the
        // functions grow steeply with x.
        EXPECT_NEAR (KaiserWindow::besselI0 (x) / std::cyl_bessel_i (0.0, x), 1.0, 2e-6) << x;
        EXPECT_NEAR (KaiserWindow::besselI1 (x) / std::cyl_bessel_i (1.0, x), 1.0, 2e-6) << x;
    }
}

TEST (KaiserWindow, IsSymmetricWithUnitCentreAndSmallEnds)
{
    const double beta = 11.977794;
    const KaiserWindow window (101, beta);
    const auto& w = window.values();
    ASSERT_EQ (w.size(), 101u);
    EXPECT_DOUBLE_EQ (w[50], 1.0);
    // The Bessel argument falls to zero at the ends, and I0(0) is 1.
    EXPECT_NEAR (w[0], 1.0 / std::cyl_bessel_i (0.0, beta), 1e-9);
    EXPECT_NEAR (w[0], 5.39e-5, 0.01e-5);
    for (std::size_t n = 0; n < w.size(); ++n)
        EXPECT_NEAR (w[n], w[w.size() - 1 - n], 1e-15) << n;
}

TEST (KaiserWindow, DerivativeMatchesCentralDifferences)
{
    const KaiserWindow window (2001, 11.977794);
    const auto& w = window.values();
    const auto& d = window.derivative();
    EXPECT_EQ (d.front(), 0.0);
    EXPECT_EQ (d.back(), 0.0);
    // Both neighbours are needed, so the ends, which must be exactly zero, stay out of this
    // comparison.
    for (std::size_t n = 1; n + 1 < w.size(); n += 50)
        EXPECT_NEAR (d[n], 0.5 * (w[n + 1] - w[n - 1]), 1e-5) << n;
}
} // namespace
