/*
 * Checks the oscillator against closed formulas for the phase and amplitude of a linear ramp, with
 * a tolerance that grows along the segment, since rounding errors pile up in the phase chain.
 * Values copied from the breakpoints, such as the final frequency and amplitude, are compared
 * exactly. Further tests cover which samples are written, what a reset stores, and that bandwidth
 * leaves the sound unchanged.
 */
#include "ReferenceOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sampleRate = 44100.0;

double radians (double hz)
{
    // Doubling is exact in binary floating point, so this rounds just as hz times a double 2 pi
    // would, which matters where frequencies are compared with EXPECT_EQ.
    return hz * 2.0 * pi / sampleRate;
}

double angleBetween (double a, double b)
{
    // The remainder lies in [-pi, pi], so angles on either side of the wrap count as close: 3.1
    // and -3.1 are about 0.083 apart, not 6.2.
    return std::abs (std::remainder (a - b, 2.0 * pi));
}

struct SegmentCase
{
    std::string name;
    double f0, a0, f1, a1;
    int n;
    double expectedA0, expectedA1; // after the Nyquist rule
};

// A single-precision phase chain loses about half an ulp of the phase per sample.
double phaseTolerance (int k, double largestPhase)
{
    // The constant part covers the error of the cosine itself. For the last sample of the
    // "constant" case, k = 99 and a largest phase of about 14.55 give roughly 1.8e-4.
    return 1.0e-6 + 1.2e-7 * (k + 1) * std::max (1.0, largestPhase);
}

class OscillatorSegment : public ::testing::TestWithParam<SegmentCase>
{
};
} // namespace

TEST_P (OscillatorSegment, FollowsTheLinearFrequencyAndAmplitudeRamps)
{
    const auto& c = GetParam();
    const double phi0 = 0.3;
    const double w0 = radians (c.f0);
    const double w1 = radians (c.f1);
    // A nonzero background shows that the segment is added to the buffer rather than written over
    // it.
    const double background = 0.25;
    std::vector<double> out (static_cast<std::size_t> (c.n), background);

    ReferenceOscillator osc;
    osc.resetTo (Loris::Breakpoint (c.f0, c.a0, 0.0, phi0), sampleRate);
    osc.oscillate (out.data(), out.data() + c.n, Loris::Breakpoint (c.f1, c.a1, 0.0, 0.0), sampleRate);

    // The phase is wrapped only at the end of a segment, so within it the float grows to about
    // this value, and its rounding error with it.
    const double largestPhase = phi0 + c.n * std::max (w0, w1);
    for (int k = 0; k < c.n; ++k)
    {
        const double amp = c.expectedA0 + k * (c.expectedA1 - c.expectedA0) / c.n;
        // The sum of the first k midpoint increments: each exceeds the one before by (w1 - w0) / n
        // and the first starts half of that above w0, which leaves exactly k * k halves.
        const double phase = phi0 + k * w0 + double (k) * k * (w1 - w0) / (2.0 * c.n);
        const double added = out[std::size_t (k)] - background;
        // Exact silence is demanded only where the whole ramp is zero. The first sample of
        // "fromZero" also has amplitude 0 but belongs to a rising ramp, so it takes the tolerant
        // branch.
        if (amp == 0.0 && c.expectedA1 == c.expectedA0)
            ASSERT_EQ (added, 0.0) << "k = " << k;
        else
            ASSERT_NEAR (added, amp * std::cos (phase), phaseTolerance (k, largestPhase)) << "k = " << k;
    }

    EXPECT_EQ (osc.getFrequency(), w1);
    EXPECT_EQ (osc.getAmplitude(), c.expectedA1);
    EXPECT_GT (osc.getPhase(), -pi);
    EXPECT_LE (osc.getPhase(), pi);
    // The end phase follows from the mean frequency; the target breakpoint's own phase, 0.0 here,
    // plays no part.
    EXPECT_LT (angleBetween (osc.getPhase(), phi0 + c.n * (w0 + w1) / 2.0), phaseTolerance (c.n, largestPhase));
}

// Lengths 1, 4, 5 and 8 sit around the four-sample groups: 4 is left wholly to the scalar loop, 5
// is one group and one sample, 8 is one group and four samples. The 25000 and 30000 Hz ends lie
// above the 22050 Hz Nyquist limit, so their expected amplitude is 0.
INSTANTIATE_TEST_SUITE_P (Segments, OscillatorSegment,
                          ::testing::Values (SegmentCase { "constant", 1000.0, 0.8, 1000.0, 0.8, 100, 0.8, 0.8 },
                                             SegmentCase { "rampUp", 500.0, 0.2, 2000.0, 1.0, 200, 0.2, 1.0 },
                                             SegmentCase { "rampDown", 3000.0, 1.0, 100.0, 0.1, 57, 1.0, 0.1 },
                                             SegmentCase { "one", 700.0, 1.0, 900.0, 0.5, 1, 1.0, 0.5 },
                                             SegmentCase { "four", 700.0, 1.0, 900.0, 0.5, 4, 1.0, 0.5 },
                                             SegmentCase { "five", 700.0, 1.0, 900.0, 0.5, 5, 1.0, 0.5 },
                                             SegmentCase { "eight", 700.0, 1.0, 900.0, 0.5, 8, 1.0, 0.5 },
                                             SegmentCase { "fromZero", 440.0, 0.0, 440.0, 0.7, 130, 0.0, 0.7 },
                                             SegmentCase { "targetAboveNyquist", 1000.0, 1.0, 30000.0, 1.0, 64, 1.0, 0.0 },
                                             SegmentCase { "startAboveNyquist", 25000.0, 1.0, 1000.0, 1.0, 64, 0.0, 1.0 },
                                             SegmentCase { "silent", 1000.0, 0.0, 2000.0, 0.0, 50, 0.0, 0.0 }),
                          [] (const auto& info) { return info.param.name; });

TEST (ReferenceOscillator, TouchesExactlyTheSegmentsSamples)
{
    for (const int n : { 0, 1, 4, 5, 8 })
    {
        const int offset = 10;
        const double sentinel = 7.0;
        std::vector<double> out (32, sentinel);

        ReferenceOscillator osc;
        // Starting at phase 5, the longest segment reaches about 6.2, clear of the cosine's zeros
        // at 4.71 and 7.85, so each added value visibly changes the sentinel.
        osc.resetTo (Loris::Breakpoint (1000.0, 1.0, 0.0, 5.0), sampleRate);
        const Loris::Breakpoint target (1500.0, 0.5, 0.0, 0.0);
        osc.oscillate (out.data() + offset, out.data() + offset + n, target, sampleRate);

        for (int k = 0; k < 32; ++k)
        {
            const bool inside = k >= offset && k < offset + n;
            EXPECT_EQ (out[std::size_t (k)] != sentinel, inside) << "n = " << n << ", k = " << k;
        }
        EXPECT_EQ (osc.getFrequency(), radians (1500.0));
        EXPECT_EQ (osc.getAmplitude(), 0.5);
        if (n == 0)
        {
            EXPECT_DOUBLE_EQ (osc.getPhase(), static_cast<double> (5.0f) - 2.0 * pi);
        }
    }
}

TEST (ReferenceOscillator, ResetTakesTheBreakpointAsItIs)
{
    ReferenceOscillator osc;
    osc.resetTo (Loris::Breakpoint (440.0, 0.3, 0.2, 5.0), sampleRate);
    EXPECT_EQ (osc.getFrequency(), radians (440.0));
    EXPECT_EQ (osc.getAmplitude(), 0.3);
    EXPECT_EQ (osc.getBandwidth(), 0.2);
    // A reset stores the phase unwrapped; wrapping happens at the end of oscillate.
    EXPECT_EQ (osc.getPhase(), 5.0);

    osc.resetTo (Loris::Breakpoint (22051.0, 0.3, 0.2, 1.0), sampleRate);
    EXPECT_EQ (osc.getAmplitude(), 0.0);
}

TEST (ReferenceOscillator, BandwidthIsClampedAndMakesNoSound)
{
    struct Case
    {
        double bandwidth, stored;
    };
    const Case cases[] = { { 1.5, 1.0 }, { -0.2, 0.0 }, { 0.4, 0.4 } };

    const auto render = [] (double bandwidth, ReferenceOscillator& osc)
    {
        std::vector<double> out (40, 0.0);
        osc.resetTo (Loris::Breakpoint (800.0, 0.6, bandwidth, 0.1), sampleRate);
        osc.oscillate (out.data(), out.data() + out.size(), Loris::Breakpoint (900.0, 0.4, bandwidth, 0.0), sampleRate);
        return out;
    };

    ReferenceOscillator reference;
    // Bandwidth 0.5 serves as the yardstick; the other renderings must equal it bit for bit.
    const auto expected = render (0.5, reference);
    for (const auto& c : cases)
    {
        ReferenceOscillator osc;
        osc.resetTo (Loris::Breakpoint (800.0, 0.6, c.bandwidth, 0.1), sampleRate);
        EXPECT_EQ (osc.getBandwidth(), c.stored);
        EXPECT_EQ (render (c.bandwidth, osc), expected);
        // Checked again because oscillate replaces the bandwidth with the target's, which has to
        // be clamped as well.
        EXPECT_EQ (osc.getBandwidth(), c.stored);
    }
}
