#pragma once

#include "loris/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** What the scalar and the AVX2 kernels share: the cosine's polynomial and argument reduction, the binades and
    the runs of the phase chain, and the split of a stretch into pieces. Only the kernels include this. */
namespace SegmentKernel
{
constexpr double turnsPerRadian = 1.0 / Loris::twoPi;
constexpr float pi = static_cast<float> (Loris::pi);
constexpr float halfPi = static_cast<float> (0.5 * Loris::pi);

// Taylor series of the cosine up to x^12: on [0, pi/2] the first term left out is below 1e-8.
constexpr float c1 = -1.0f / 2.0f;
constexpr float c2 = 1.0f / 24.0f;
constexpr float c3 = -1.0f / 720.0f;
constexpr float c4 = 1.0f / 40320.0f;
constexpr float c5 = -1.0f / 3628800.0f;
constexpr float c6 = 1.0f / 479001600.0f;

using Loris::roundedToInteger;

// The phase less its nearest whole number of turns, in [-pi, pi]: how the kernels wrap. It agrees with
// Loris::wrapPi except where the phase is an odd multiple of pi to within a rounding, and gives -pi there
// where that gives pi, which the cosine does not mind; unlike that wrap it has no branch, and loops over it
// vectorise.
inline double reduced (double phase) noexcept
{
    return phase - Loris::twoPi * roundedToInteger (phase * turnsPerRadian);
}

// The exact sum of the increments before sample i.
inline double travelled (double i, double increment, double incrementStep) noexcept
{
    return i * (increment + 0.5 * (i - 1.0) * incrementStep);
}

inline double powerOfTwo (int exponent) noexcept
{
    const auto bits = static_cast<std::uint64_t> (exponent + 1023) << 52;
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

/** The binade of a normal single-precision phase: the spacing of single-precision values in it, and the
    bound the chain, which only ever rises, must not pass to stay in it. */
struct Binade
{
    explicit Binade (float phase) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &phase, sizeof bits);
        const int exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
        spacing = powerOfTwo (exponent - 23);
        positive = phase > 0.0f;
        bound = positive ? powerOfTwo (exponent + 1) : -powerOfTwo (exponent);
    }

    bool holds (double value) const noexcept { return positive ? value < bound : value <= bound; }

    double spacing, bound;
    bool positive;
};

constexpr int pieceLength = 256;

// Below this magnitude the chain's roundings are at most 2^-22 rad each: the phase takes the exact
// increments there, which spares the many binades around zero.
constexpr double nearZero = 4.0;

/** A point on the chain: a sample and its phase. */
struct ChainPoint
{
    int sample;
    float phase;
};

// The step from a point, taken alone, after recording the point's phase.
inline ChainPoint stepAlone (double* phases, ChainPoint from, double increment, double incrementStep) noexcept
{
    phases[from.sample] = static_cast<double> (from.phase);
    const double step = increment + static_cast<double> (from.sample) * incrementStep;
    return { from.sample + 1, static_cast<float> (static_cast<double> (from.phase) + step) };
}

/** Steps from a point on as far as one way of taking them lasts, recording the phases of the samples it
    passes; returns the point it stops at, at most the sample count. */
using Run = ChainPoint (*) (double* phases, int count, ChainPoint from, double increment, double incrementStep) noexcept;

// Near zero the exact increments; from a normal phase the increments rounded to its binade's spacing as long
// as the chain stays in it, then, alone, the step that leaves it; from any other phase a step alone.
template<Run exactRun, Run binadeRun>
ChainPoint nextRun (double* phases, int count, ChainPoint from, double increment, double incrementStep) noexcept
{
    if (std::fabs (from.phase) < nearZero)
        return exactRun (phases, count, from, increment, incrementStep);
    if (std::fpclassify (from.phase) != FP_NORMAL)
        return stepAlone (phases, from, increment, incrementStep);
    const ChainPoint end = binadeRun (phases, count, from, increment, incrementStep);
    return end.sample < count ? stepAlone (phases, end, increment, incrementStep) : end;
}

// The chain for count samples into phases, run after run; returns the phase after the last.
template<Run exactRun, Run binadeRun>
float chainPhases (double* phases, int count, float phase, double increment, double incrementStep) noexcept
{
    ChainPoint at { 0, phase };
    while (at.sample < count)
        at = nextRun<exactRun, binadeRun> (phases, count, at, increment, incrementStep);
    return at.phase;
}

using Chain = float (*) (double*, int, float, double, double) noexcept;
using Cosines = void (*) (float*, const double*, int, double, double) noexcept;

// Pieces of at most pieceLength samples: the chain's phases first, then the cosines.
template<Chain chain, Cosines cosines>
float addInPieces (float* out, int count, float phase, double increment, double incrementStep, double amplitude,
                   double amplitudeStep) noexcept
{
    alignas (32) double phases[pieceLength + 8];
    for (int done = 0; done < count; done += pieceLength)
    {
        const int piece = std::min (pieceLength, count - done);
        const auto offset = static_cast<double> (done);
        phase = chain (phases, piece, phase, increment + offset * incrementStep, incrementStep);
        cosines (out + done, phases, piece, amplitude + offset * amplitudeStep, amplitudeStep);
    }
    return phase;
}
} // namespace SegmentKernel
