#pragma once

/** The inner loop of the synthesis: one stretch of one partial's segment, added into a block of floats.
    The phase follows a single-precision chain: the phase of the next sample is the phase plus the sample's
    increment, rounded to single precision, and the increments grow by a fixed step. Within a binade every
    rounding depends on the increment alone, so the chain is computed eight samples at a time (rounded
    increments and their running sums) wherever it stays within one, and sample by sample where it crosses
    one. Each sample adds amplitude times a polynomial cosine of its phase, the amplitude ramping linearly.
    The phases of a stretch are computed first, then the cosines, which the compiler vectorises on any
    processor; where the processor has AVX2 and FMA, eight samples go at once in both. */
namespace SegmentKernel
{
/** The kernels of one instruction set, chosen once by whoever calls them many times. */
struct Kernels
{
    /** Adds the count samples of a stretch that starts at phase with the given increment to out, and returns
        the phase of the sample after the last. */
    float (*add) (float* out, int count, float phase, double increment, double incrementStep, double amplitude,
                  double amplitudeStep) noexcept;

    /** As add, for a stretch too quiet for the chain's roundings to matter: the phase of sample i is
        phase + i * (increment + (i - 1) * incrementStep / 2), which the chain follows up to its roundings. It
        is exact at the start of every 64 samples and within a few single-precision roundings of the phases
        64 samples reach in between. Returns the phase of the sample after the last, rounded to single
        precision. */
    float (*addQuiet) (float* out, int count, float phase, double increment, double incrementStep, double amplitude,
                       double amplitudeStep) noexcept;
};

/** The kernels any processor runs; the compiler vectorises their cosines. */
Kernels scalar() noexcept;

/** The kernels that take eight samples at once with AVX2 and FMA: only where hasAvx2() is true. */
Kernels avx2() noexcept;

/** True when this processor, and the build, can run the AVX2 kernels. */
bool hasAvx2() noexcept;

/** The fastest kernels this processor runs. */
inline Kernels best() noexcept
{
    return hasAvx2() ? avx2() : scalar();
}

/** Cosine of a phase in [-pi, pi] (single precision, within a few units in the last place). */
float cosine (float x) noexcept;
} // namespace SegmentKernel
