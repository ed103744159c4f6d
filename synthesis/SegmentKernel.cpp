/*
 * Adds a cosine whose phase increment and amplitude change linearly from sample to sample into a
 * float buffer. The phase is a running sum kept in single precision, so a caller that splits a
 * stretch must pass the returned phase on to the next call. Each call takes either a scalar loop
 * or, on x86 with AVX2 and FMA, blocks of eight samples. A block computes eight steps of the phase
 * chain at once where it can and one by one otherwise, then wraps the phases and evaluates the
 * polynomial.
 */
#include "SegmentKernel.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define SEGMENT_KERNEL_AVX2 1
#endif

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double oneOverTwoPi = 1.0 / twoPi;
constexpr float halfPi = 1.57079632679489661923f;
constexpr float pi = 3.14159265358979323846f;

// Taylor series of the cosine up to x^12: on [0, pi/2] the first term left out is below 1e-8.
constexpr float c1 = -1.0f / 2.0f;
constexpr float c2 = 1.0f / 24.0f;
constexpr float c3 = -1.0f / 720.0f;
constexpr float c4 = 1.0f / 40320.0f;
constexpr float c5 = -1.0f / 3628800.0f;
constexpr float c6 = 1.0f / 479001600.0f;

// Takes off the nearest whole number of turns, which leaves the range of about -pi to pi that
// cosine needs: 4.0 is 0.64 turns, so one turn goes and -2.283 remains.
double wrapped (double phase) noexcept
{
    return phase - twoPi * std::nearbyint (phase * oneOverTwoPi);
}

float nextPhase (float phase, double increment) noexcept
{
    return static_cast<float> (static_cast<double> (phase) + increment);
}

float addScalar (float* out, int count, float phase, double increment, double incrementStep, double amplitude, double amplitudeStep) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double k = static_cast<double> (i);
        out[i] += static_cast<float> (amplitude + k * amplitudeStep) * SegmentKernel::cosine (static_cast<float> (wrapped (phase)));
        phase = nextPhase (phase, increment + k * incrementStep);
    }
    return phase;
}

#ifdef SEGMENT_KERNEL_AVX2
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
    // The compare left all ones or all zeros in each lane, so the sign flips just where the angle
    // was folded.
    return _mm256_xor_ps (c, _mm256_and_ps (far, signBit));
}

__attribute__ ((target ("avx2,fma"))) inline __m128 wrappedToFloat (__m256d phase) noexcept
{
    const __m256d turns = _mm256_round_pd (_mm256_mul_pd (phase, _mm256_set1_pd (oneOverTwoPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_cvtpd_ps (_mm256_fnmadd_pd (turns, _mm256_set1_pd (twoPi), phase));
}

// Running sums of four lanes: lane i holds q0 + ... + qi.
__attribute__ ((target ("avx2,fma"))) inline __m256d runningSums (__m256d q) noexcept
{
    // Adding the lanes shifted by one gives q0, q0+q1, q1+q2, q2+q3; adding those shifted by two
    // completes the sums. The blends zero the lanes that have no predecessor.
    const __m256d zero = _mm256_setzero_pd();
    q = _mm256_add_pd (q, _mm256_blend_pd (_mm256_permute4x64_pd (q, 0x90), zero, 0x1));
    return _mm256_add_pd (q, _mm256_blend_pd (_mm256_permute4x64_pd (q, 0x40), zero, 0x3));
}

/** The binade of a nonzero phase: the spacing of single-precision values in it and the magnitudes it spans. */
struct Binade
{
    // Reads the exponent from the bits: 5.0 has exponent 2, so its binade runs from 4 to 8 with
    // floats 2^-21 apart. Zero and subnormals do not fit this formula, hence the isnormal test in
    // chainInBinade.
    explicit Binade (float phase) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &phase, sizeof bits);
        const int exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
        spacing = std::ldexp (1.0, exponent - 23);
        low = std::ldexp (1.0, exponent);
        high = 2.0 * low;
    }

    /** True when the chain went from start to end without leaving the binade (it only ever rises). */
    bool holds (double start, double end) const noexcept { return start > 0.0 ? end < high : end <= -low; }

    double spacing, low, high;
};

/** The phases of eight samples of the chain, from phase with the increments of the eight samples; returns
    false (and computes nothing) when the chain leaves the binade of phase on the way. */
__attribute__ ((target ("avx2,fma"))) inline bool chainInBinade (float phase, __m256d incrementsLow, __m256d incrementsHigh,
                                                                  __m256d& phasesLow, __m256d& phasesHigh, float& next) noexcept
{
    if (! std::isnormal (phase))
        return false;
    const Binade binade (phase);
    const __m256d spacing = _mm256_set1_pd (binade.spacing);
    const __m256d perSpacing = _mm256_set1_pd (1.0 / binade.spacing);
    constexpr int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    // Within the binade the phase is a multiple of spacing, so the rounding of each sum is taken
    // on its increment instead, and the steps can then be summed side by side. Spacing is a power
    // of two, so scaling by it adds no rounding of its own.
    const __m256d roundedLow = _mm256_mul_pd (_mm256_round_pd (_mm256_mul_pd (incrementsLow, perSpacing), nearest), spacing);
    const __m256d roundedHigh = _mm256_mul_pd (_mm256_round_pd (_mm256_mul_pd (incrementsHigh, perSpacing), nearest), spacing);
    const __m256d sumsLow = runningSums (roundedLow);
    const __m256d lowTotal = _mm256_permute4x64_pd (sumsLow, 0xff);
    const __m256d sumsHigh = _mm256_add_pd (runningSums (roundedHigh), lowTotal);

    const double start = static_cast<double> (phase);
    // The top lane holds the sum of all eight increments; as the phase only rises, testing this
    // end point covers the steps between.
    const double end = start + _mm256_cvtsd_f64 (_mm256_permute4x64_pd (sumsHigh, 0xff));
    if (! binade.holds (start, end))
        return false;
    const __m256d base = _mm256_set1_pd (start);
    // Taking each lane's own increment off again leaves the phase before that step, which is the
    // one its sample sounds at.
    phasesLow = _mm256_add_pd (base, _mm256_sub_pd (sumsLow, roundedLow));
    phasesHigh = _mm256_add_pd (base, _mm256_sub_pd (sumsHigh, roundedHigh));
    next = static_cast<float> (end);
    return true;
}

// Serves the short last block and any block the vector form turned down. Lanes from count on keep
// phase zero, and the caller's mask drops them.
__attribute__ ((target ("avx2,fma"))) inline void chainSerially (float& phase, __m256d incrementsLow, __m256d incrementsHigh,
                                                                  __m256d& phasesLow, __m256d& phasesHigh, int count) noexcept
{
    alignas (32) double increments[8], phases[8] = {};
    _mm256_store_pd (increments, incrementsLow);
    _mm256_store_pd (increments + 4, incrementsHigh);
    for (int i = 0; i < count; ++i)
    {
        phases[i] = static_cast<double> (phase);
        phase = nextPhase (phase, increments[i]);
    }
    phasesLow = _mm256_load_pd (phases);
    phasesHigh = _mm256_load_pd (phases + 4);
}

// Must run only where usesAvx2 holds. Increments and gains are computed from the sample number
// held in low, high and lanes, so only the phase carries rounding from block to block.
__attribute__ ((target ("avx2,fma"))) float addAvx2 (float* out, int count, float phase, double increment, double incrementStep,
                                                    double amplitude, double amplitudeStep) noexcept
{
    const __m256d firstIncrement = _mm256_set1_pd (increment), step = _mm256_set1_pd (incrementStep);
    const __m256 a = _mm256_set1_ps (static_cast<float> (amplitude));
    const __m256 da = _mm256_set1_ps (static_cast<float> (amplitudeStep));
    __m256d low = _mm256_set_pd (3.0, 2.0, 1.0, 0.0);
    __m256d high = _mm256_set_pd (7.0, 6.0, 5.0, 4.0);
    __m256 lanes = _mm256_set_ps (7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    const __m256d eight = _mm256_set1_pd (8.0);
    const __m256 eightF = _mm256_set1_ps (8.0f);

    for (int i = 0; i < count; i += 8)
    {
        const __m256d incrementsLow = _mm256_fmadd_pd (low, step, firstIncrement);
        const __m256d incrementsHigh = _mm256_fmadd_pd (high, step, firstIncrement);
        __m256d phasesLow, phasesHigh;
        const int samples = count - i < 8 ? count - i : 8;
        float next = 0.0f;
        if (samples == 8 && chainInBinade (phase, incrementsLow, incrementsHigh, phasesLow, phasesHigh, next))
            phase = next;
        else
            chainSerially (phase, incrementsLow, incrementsHigh, phasesLow, phasesHigh, samples);

        const __m256 x = _mm256_set_m128 (wrappedToFloat (phasesHigh), wrappedToFloat (phasesLow));
        const __m256 gain = _mm256_fmadd_ps (lanes, da, a);
        if (samples == 8)
        {
            _mm256_storeu_ps (out + i, _mm256_fmadd_ps (gain, cosine8 (x), _mm256_loadu_ps (out + i)));
        }
        else
        {
            // With 3 samples left, lanes 0 to 2 are set, and the masked load and store leave
            // memory past count alone.
            const __m256i mask = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (samples), _mm256_set_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
            _mm256_maskstore_ps (out + i, mask, _mm256_fmadd_ps (gain, cosine8 (x), _mm256_maskload_ps (out + i, mask)));
        }
        low = _mm256_add_pd (low, eight);
        high = _mm256_add_pd (high, eight);
        lanes = _mm256_add_ps (lanes, eightF);
    }
    return phase;
}

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
}

// Asked once during static initialisation; until then the value is false, so an earlier call takes
// the scalar path.
const bool avx2Available = processorHasAvx2();
std::atomic<bool> avx2Allowed { true };
#endif
} // namespace

// Expects x within -pi to pi. Beyond pi/2 it uses cos y = -cos (pi - y) to stay where the series
// is accurate: 2.5 folds to 0.6416, whose cosine 0.8011 comes back negated. Changes here belong in
// cosine8 too.
float SegmentKernel::cosine (float x) noexcept
{
    float y = std::fabs (x);
    const bool far = y > halfPi;
    if (far)
        y = pi - y;
    const float z = y * y;
    const float c = ((((((c6 * z + c5) * z + c4) * z + c3) * z + c2) * z + c1) * z) + 1.0f;
    return far ? -c : c;
}

// The path is chosen once per call, so a flip of the switch midway cannot mix the two within a
// stretch.
float SegmentKernel::add (float* out, int count, float phase, double increment, double incrementStep,
                          double amplitude, double amplitudeStep) noexcept
{
#ifdef SEGMENT_KERNEL_AVX2
    if (usesAvx2())
        return addAvx2 (out, count, phase, increment, incrementStep, amplitude, amplitudeStep);
#endif
    return addScalar (out, count, phase, increment, incrementStep, amplitude, amplitudeStep);
}

// Relaxed order is enough, since the flag guards no other data; later calls of add pick the change
// up.
void SegmentKernel::allowAvx2 ([[maybe_unused]] bool allowed) noexcept
{
#ifdef SEGMENT_KERNEL_AVX2
    avx2Allowed.store (allowed, std::memory_order_relaxed);
#endif
}

bool SegmentKernel::usesAvx2() noexcept
{
#ifdef SEGMENT_KERNEL_AVX2
    return avx2Available && avx2Allowed.load (std::memory_order_relaxed);
#else
    return false;
#endif
}
