#include "KernelPath.h"

#include "synthesis/SegmentKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Stretch
{
    float phase;
    double increment, incrementStep, amplitude, amplitudeStep;
};

// Both paths: AVX2 (where the processor has it) and scalar.
class Kernel : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { KernelPath::skipWhereMissing (GetParam()); }

    const SegmentKernel::Kernels kernels = KernelPath::kernels (GetParam());
};
} // namespace

TEST (SegmentKernel, CosineIsWithinSinglePrecisionOverAWholeTurn)
{
    double worst = 0.0;
    for (int k = -100000; k <= 100000; ++k)
    {
        const auto x = static_cast<float> (pi * k / 100000.0);
        worst = std::max (worst, std::abs (static_cast<double> (SegmentKernel::cosine (x)) - std::cos (static_cast<double> (x))));
    }
    EXPECT_LT (worst, 2.0e-7);
}

// The phases are those of the single-precision chain computed sample by sample, except that near zero, where
// its roundings are below 2^-22 rad, the kernel may take the exact increments: rising from far below zero
// through many binades, staying long in one far above, and standing still.
TEST_P (Kernel, AddsTheRampedCosineOfTheSinglePrecisionChainToExactlyItsSamples)
{
    const Stretch stretches[] = { { 0.3f, 0.05, 1.0e-5, 0.8, -0.001 },
                                  { -3.0f, 0.2, 1.0e-3, 0.1, 0.002 },
                                  { 300.25f, 3.1, -1.0e-4, 1.0, 0.0 },
                                  { 0.0f, 0.0, 0.0, 0.0, 0.0 } };
    const double background = 0.25;
    const int offset = 3;
    for (const auto& s : stretches)
        for (const int count : { 0, 1, 2, 7, 8, 9, 15, 16, 17, 40, 301 })
        {
            std::vector<float> out (static_cast<std::size_t> (count + 2 * offset), static_cast<float> (background));
            const float end = kernels.add (out.data() + offset, count, s.phase, s.increment, s.incrementStep, s.amplitude, s.amplitudeStep);

            float phase = s.phase;
            for (int k = 0; k < count + 2 * offset; ++k)
            {
                const int i = k - offset;
                const bool inside = i >= 0 && i < count;
                const double expected
                    = inside ? background + (s.amplitude + i * s.amplitudeStep) * std::cos (static_cast<double> (phase)) : background;
                ASSERT_NEAR (out[static_cast<std::size_t> (k)], expected, 2.0e-6) << "count " << count << ", k " << k;
                if (inside)
                    phase = static_cast<float> (static_cast<double> (phase) + s.increment + i * s.incrementStep);
            }
            EXPECT_NEAR (end, phase, 2.0e-6) << "count " << count;
        }
}

// Quiet stretches follow the chain's exact increments: phase + i * increment + i (i - 1) / 2 * incrementStep,
// up to single-precision roundings of the phase reached in 64 samples.
TEST_P (Kernel, QuietStretchesAddTheRampedCosineOfTheExactPhase)
{
    const Stretch stretches[] = { { -3.0f, 0.2, 1.0e-3, 0.1, 0.002 }, { 300.25f, 3.1, -1.0e-4, 1.0, 0.0 } };
    for (const auto& s : stretches)
        for (const int count : { 0, 1, 7, 8, 9, 40, 301 })
        {
            const double loudest = std::abs (s.amplitude) + count * std::abs (s.amplitudeStep);
            const double fastest = std::abs (s.increment) + count * std::abs (s.incrementStep);
            const double tolerance = 4.0 * std::ldexp (pi + 64.0 * fastest, -24) * loudest + 3.0e-7;
            std::vector<float> out (static_cast<std::size_t> (count), 0.0f);
            const float end = kernels.addQuiet (out.data(), count, s.phase, s.increment, s.incrementStep, s.amplitude, s.amplitudeStep);
            const auto phaseAt = [&s] (double i) { return s.phase + i * s.increment + 0.5 * i * (i - 1.0) * s.incrementStep; };
            for (int i = 0; i < count; ++i)
                ASSERT_NEAR (out[static_cast<std::size_t> (i)], (s.amplitude + i * s.amplitudeStep) * std::cos (phaseAt (i)), tolerance)
                    << "count " << count << ", i " << i;
            EXPECT_NEAR (end, phaseAt (count), 1.0e-4) << "count " << count;
        }
}

INSTANTIATE_TEST_SUITE_P (Paths, Kernel, ::testing::Bool(), [] (const auto& info) { return KernelPath::name (info.param); });
