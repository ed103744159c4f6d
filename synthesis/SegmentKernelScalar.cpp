#include "SegmentKernel.h"
#include "SegmentKernelParts.h"

#include <algorithm>
#include <cmath>

namespace SegmentKernel
{
namespace
{
// Written without branches so that loops over it vectorise.
inline float cosineOf (float x) noexcept
{
    // Beyond pi/2 the cosine is minus that of pi - |x|.
    const float a = std::fabs (x);
    const float y = std::min (a, pi - a);
    const float z = y * y;
    const float c = ((((((c6 * z + c5) * z + c4) * z + c3) * z + c2) * z + c1) * z) + 1.0f;
    return std::copysign (1.0f, halfPi - a) * c;
}

// Near zero: the exact increments, sample by sample, while the phase stays there.
ChainPoint exactRunScalar (double* phases, int count, ChainPoint from, double increment, double incrementStep) noexcept
{
    double at = static_cast<double> (from.phase);
    int i = from.sample;
    for (; i < count && std::fabs (at) < nearZero; ++i)
    {
        phases[i] = at;
        at += increment + static_cast<double> (i) * incrementStep;
    }
    return { i, static_cast<float> (at) };
}

// In the binade of the phase: the increments rounded to its spacing, up to the step that would leave it.
// They do not depend on the phase, so each step waits on the last for one exact addition only.
ChainPoint binadeRunScalar (double* phases, int count, ChainPoint from, double increment, double incrementStep) noexcept
{
    const Binade binade (from.phase);
    const double perSpacing = 1.0 / binade.spacing;
    double at = static_cast<double> (from.phase);
    for (int i = from.sample; i < count; ++i)
    {
        const double step = roundedToInteger ((increment + static_cast<double> (i) * incrementStep) * perSpacing) * binade.spacing;
        if (! binade.holds (at + step))
            return { i, static_cast<float> (at) };
        phases[i] = at;
        at += step;
    }
    return { count, static_cast<float> (at) };
}

void addCosinesScalar (float* out, const double* phases, int count, double amplitude, double amplitudeStep) noexcept
{
    const auto a = static_cast<float> (amplitude), da = static_cast<float> (amplitudeStep);
    for (int i = 0; i < count; ++i)
        out[i] += (a + static_cast<float> (i) * da) * cosineOf (static_cast<float> (reduced (phases[i])));
}

float addQuietScalar (float* out, int count, float phase, double increment, double incrementStep, double amplitude,
                      double amplitudeStep) noexcept
{
    const auto start = static_cast<double> (phase);
    double phases[pieceLength];
    for (int done = 0; done < count; done += pieceLength)
    {
        const int piece = std::min (pieceLength, count - done);
        for (int i = 0; i < piece; ++i)
            phases[i] = start + travelled (static_cast<double> (done + i), increment, incrementStep);
        const auto offset = static_cast<double> (done);
        addCosinesScalar (out + done, phases, piece, amplitude + offset * amplitudeStep, amplitudeStep);
    }
    return static_cast<float> (start + travelled (static_cast<double> (count), increment, incrementStep));
}
} // namespace

float cosine (float x) noexcept
{
    return cosineOf (x);
}

Kernels scalar() noexcept
{
    return { addInPieces<chainPhases<exactRunScalar, binadeRunScalar>, addCosinesScalar>, addQuietScalar };
}
} // namespace SegmentKernel
