#include "SegmentKernel.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include "SegmentKernelParts.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace SegmentKernel
{
namespace
{
// Lane for lane the arithmetic of SegmentKernel::cosine, with fused multiply-adds.
__attribute__ ((target ("avx2,fma"))) inline __m256 cosine8 (__m256 x) noexcept
{
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    __m256 y = _mm256_andnot_ps (signBit, x);
    const __m256 far = _mm256_cmp_ps (y, _mm256_set1_ps (halfPi), _CMP_GT_OQ);
    y = _mm256_blendv_ps (y, _mm256_sub_ps (_mm256_set1_ps (pi), y), far);
    const __m256 z = _mm256_mul_ps (y, y);
    __m256 c = _mm256_fmadd_ps (_mm256_set1_ps (c6), z, _mm256_set1_ps (c5));
    c = _mm256_fmadd_ps (c, z, _mm256_set1_ps (c4));
    c = _mm256_fmadd_ps (c, z, _mm256_set1_ps (c3));
    c = _mm256_fmadd_ps (c, z, _mm256_set1_ps (c2));
    c = _mm256_fmadd_ps (c, z, _mm256_set1_ps (c1));
    c = _mm256_fmadd_ps (c, z, _mm256_set1_ps (1.0f));
    return _mm256_xor_ps (c, _mm256_and_ps (far, signBit));
}

// Adds gain times the cosine of x to the first samples (at most eight) of out.
__attribute__ ((target ("avx2,fma"))) inline void addEight (float* out, int samples, __m256 gain, __m256 x) noexcept
{
    if (samples >= 8)
        return _mm256_storeu_ps (out, _mm256_fmadd_ps (gain, cosine8 (x), _mm256_loadu_ps (out)));
    const __m256i mask = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (samples), _mm256_set_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
    _mm256_maskstore_ps (out, mask, _mm256_fmadd_ps (gain, cosine8 (x), _mm256_maskload_ps (out, mask)));
}

// Lane for lane the reduction of the scalar kernel, rounded to single precision.
__attribute__ ((target ("avx2,fma"))) inline __m128 reducedToFloat (__m256d phase) noexcept
{
    const __m256d turns
        = _mm256_round_pd (_mm256_mul_pd (phase, _mm256_set1_pd (turnsPerRadian)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_cvtpd_ps (_mm256_fnmadd_pd (turns, _mm256_set1_pd (Loris::twoPi), phase));
}

// Running sums of four lanes: lane i holds q0 + ... + qi.
__attribute__ ((target ("avx2,fma"))) inline __m256d runningSums (__m256d q) noexcept
{
    const __m256d zero = _mm256_setzero_pd();
    q = _mm256_add_pd (q, _mm256_blend_pd (_mm256_permute4x64_pd (q, 0x90), zero, 0x1));
    return _mm256_add_pd (q, _mm256_blend_pd (_mm256_permute4x64_pd (q, 0x40), zero, 0x3));
}

/** The chain eight steps at a time from a point on, with the increments rounded to a spacing, or exact where
    the spacing is 0. The running sums of a block's increments do not depend on the phase, so each block
    waits on the last for a single addition. */
class EightSteps
{
public:
    __attribute__ ((target ("avx2,fma"))) EightSteps (ChainPoint from, double increment, double incrementStep, double spacing) noexcept
        : firstIncrement (_mm256_set1_pd (increment)),
          step (_mm256_set1_pd (incrementStep)),
          index (_mm256_set1_pd (static_cast<double> (from.sample))),
          base (_mm256_set1_pd (static_cast<double> (from.phase))),
          rounded (spacing != 0.0),
          perSpacing (_mm256_set1_pd (rounded ? 1.0 / spacing : 0.0)),
          grid (_mm256_set1_pd (spacing))
    {
    }

    /** Takes the next eight steps: the phases of their samples go to phases, which has room for eight, and
        the phases after each step are returned. */
    __attribute__ ((target ("avx2,fma"))) const double* take (double* phases) noexcept
    {
        const __m256d low = increments (_mm256_set_pd (3.0, 2.0, 1.0, 0.0));
        const __m256d high = increments (_mm256_set_pd (7.0, 6.0, 5.0, 4.0));
        const __m256d sumsLow = runningSums (low);
        const __m256d sumsHigh = _mm256_add_pd (runningSums (high), _mm256_permute4x64_pd (sumsLow, 0xff));
        const __m256d afterLow = _mm256_add_pd (base, sumsLow);
        const __m256d afterHigh = _mm256_add_pd (base, sumsHigh);
        _mm256_storeu_pd (phases, _mm256_sub_pd (afterLow, low));
        _mm256_storeu_pd (phases + 4, _mm256_sub_pd (afterHigh, high));
        _mm256_store_pd (after, afterLow);
        _mm256_store_pd (after + 4, afterHigh);
        base = _mm256_add_pd (base, _mm256_permute4x64_pd (sumsHigh, 0xff));
        index = _mm256_add_pd (index, _mm256_set1_pd (8.0));
        return after;
    }

private:
    // The increments of four steps from index on, lanes apart.
    __attribute__ ((target ("avx2,fma"))) __m256d increments (__m256d lanes) const noexcept
    {
        const __m256d exact = _mm256_fmadd_pd (_mm256_add_pd (index, lanes), step, firstIncrement);
        if (! rounded)
            return exact;
        const __m256d steps = _mm256_round_pd (_mm256_mul_pd (exact, perSpacing), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        return _mm256_mul_pd (steps, grid);
    }

    __m256d firstIncrement, step, index, base;
    bool rounded;
    __m256d perSpacing, grid;
    alignas (32) double after[8];
};

// The point steps samples on from a point, given the phases after each step.
ChainPoint advanced (ChainPoint at, const double* after, int steps) noexcept
{
    return steps == 0 ? at : ChainPoint { at.sample + steps, static_cast<float> (after[steps - 1]) };
}

// How many of a block's lanes stay in the binade: all when the last does, as the chain only rises, else
// those before the first that leaves it.
int stepsWithin (const Binade& binade, const double* after, int lanes) noexcept
{
    if (binade.holds (after[lanes - 1]))
        return lanes;
    int steps = 0;
    while (binade.holds (after[steps]))
        ++steps;
    return steps;
}

// Near zero: the exact increments, eight at a time, up to the block that ends at nearZero or beyond. Exact steps
// may end anywhere, so all of that block stands. A last block of fewer than eight takes its lanes from the
// front; the phases buffer has room for all eight.
__attribute__ ((target ("avx2,fma"))) ChainPoint exactRunAvx2 (double* phases, int count, ChainPoint from, double increment,
                                                               double incrementStep) noexcept
{
    EightSteps blocks (from, increment, incrementStep, 0.0);
    ChainPoint at = from;
    while (at.sample < count)
    {
        const int lanes = std::min (8, count - at.sample);
        const double* after = blocks.take (phases + at.sample);
        at = advanced (at, after, lanes);
        if (after[lanes - 1] >= nearZero)
            return at;
    }
    return at;
}

// In the binade of the phase: eight increments at a time rounded to its spacing, up to the step that would
// leave it.
__attribute__ ((target ("avx2,fma"))) ChainPoint binadeRunAvx2 (double* phases, int count, ChainPoint from, double increment,
                                                                double incrementStep) noexcept
{
    const Binade binade (from.phase);
    EightSteps blocks (from, increment, incrementStep, binade.spacing);
    ChainPoint at = from;
    while (at.sample < count)
    {
        const int lanes = std::min (8, count - at.sample);
        const double* after = blocks.take (phases + at.sample);
        const int steps = stepsWithin (binade, after, lanes);
        at = advanced (at, after, steps);
        if (steps < lanes)
            return at;
    }
    return at;
}

__attribute__ ((target ("avx2,fma"))) void addCosinesAvx2 (float* out, const double* phases, int count, double amplitude,
                                                           double amplitudeStep) noexcept
{
    const __m256 a = _mm256_set1_ps (static_cast<float> (amplitude));
    const __m256 da = _mm256_set1_ps (static_cast<float> (amplitudeStep));
    __m256 lanes = _mm256_set_ps (7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    const __m256 eight = _mm256_set1_ps (8.0f);
    for (int i = 0; i < count; i += 8)
    {
        const __m256 x = _mm256_set_m128 (reducedToFloat (_mm256_loadu_pd (phases + i + 4)), reducedToFloat (_mm256_loadu_pd (phases + i)));
        addEight (out + i, count - i, _mm256_fmadd_ps (lanes, da, a), x);
        lanes = _mm256_add_ps (lanes, eight);
    }
}

constexpr int quietPieceLength = 64;

// The phases of a quiet stretch in single precision, from a start reduced in double precision every
// quietPieceLength samples, which keeps them below pi + quietPieceLength * increment: at that size their
// roundings stay far below what the stretch could drift by on the chain.
__attribute__ ((target ("avx2,fma"))) float addQuietAvx2 (float* out, int count, float phase, double increment, double incrementStep,
                                                          double amplitude, double amplitudeStep) noexcept
{
    const auto start = static_cast<double> (phase);
    const __m256 firstLanes = _mm256_set_ps (7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    const __m256 eight = _mm256_set1_ps (8.0f), one = _mm256_set1_ps (1.0f);
    const __m256 radiansToTurns = _mm256_set1_ps (static_cast<float> (turnsPerRadian));
    const __m256 twoPiHigh = _mm256_set1_ps (static_cast<float> (Loris::twoPi));
    const __m256 twoPiLow = _mm256_set1_ps (static_cast<float> (Loris::twoPi - static_cast<double> (static_cast<float> (Loris::twoPi))));
    const __m256 halfStep = _mm256_set1_ps (static_cast<float> (0.5 * incrementStep));
    const __m256 da = _mm256_set1_ps (static_cast<float> (amplitudeStep));
    for (int done = 0; done < count; done += quietPieceLength)
    {
        const auto offset = static_cast<double> (done);
        const __m256 base = _mm256_set1_ps (static_cast<float> (reduced (start + travelled (offset, increment, incrementStep))));
        const __m256 first = _mm256_set1_ps (static_cast<float> (increment + offset * incrementStep));
        const __m256 a = _mm256_set1_ps (static_cast<float> (amplitude + offset * amplitudeStep));
        const int piece = std::min (quietPieceLength, count - done);
        __m256 lanes = firstLanes;
        for (int i = 0; i < piece; i += 8)
        {
            const __m256 x = _mm256_fmadd_ps (lanes, _mm256_fmadd_ps (_mm256_sub_ps (lanes, one), halfStep, first), base);
            // The kernel's reduction in single precision, with 2pi in two parts.
            const __m256 turns = _mm256_round_ps (_mm256_mul_ps (x, radiansToTurns), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            const __m256 w = _mm256_fnmadd_ps (turns, twoPiLow, _mm256_fnmadd_ps (turns, twoPiHigh, x));
            addEight (out + done + i, piece - i, _mm256_fmadd_ps (lanes, da, a), w);
            lanes = _mm256_add_ps (lanes, eight);
        }
    }
    return static_cast<float> (start + travelled (static_cast<double> (count), increment, incrementStep));
}
} // namespace

Kernels avx2() noexcept
{
    return { addInPieces<chainPhases<exactRunAvx2, binadeRunAvx2>, addCosinesAvx2>, addQuietAvx2 };
}

bool hasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
}
} // namespace SegmentKernel
#else
// Elsewhere the scalar kernels stand in, and hasAvx2 keeps callers from asking for these.
SegmentKernel::Kernels SegmentKernel::avx2() noexcept
{
    return scalar();
}

bool SegmentKernel::hasAvx2() noexcept
{
    return false;
}
#endif
