#pragma once

#include "RampBank.h"
#include "SegmentRamp.h"

#include <cstddef>

/** The two passes of the oscillator's sample loop. The phase pass runs a segment's ramp, whose single-precision
    phase chain is serial; running the ramps of many segments side by side lets their chains overlap. The cosine
    pass then adds amplitude times cosine of phase. Phases are handed over as doubles holding single-precision
    values. Where the processor has AVX2, both passes use it, with the same arithmetic lane for lane. */
namespace SegmentPasses
{
/** Samples at the start of an n-sample segment that take the four-lane polynomial cosine: whole groups of
    four for as long as more than four samples remain. The rest, 1 to 4, take the double-precision cosine. */
constexpr std::ptrdiff_t polynomialSamples (std::ptrdiff_t n) noexcept
{
    return n > 0 ? 4 * ((n - 1) / 4) : 0;
}

/** Writes the phases and amplitudes of the ramp's next count samples and moves the ramp past them. */
void runRamp (SegmentRamp& ramp, double* phases, double* amplitudes, int count) noexcept;

/** runRamp for the ramps of a bank, count samples each, into their rows from the bank's clock on; then
    advances the clock. Slots from slotsInUse on hold silent ramps, which may or may not be run. */
void runRamps (RampBank& bank, int slotsInUse, int count) noexcept;

/** Adds amplitude times cosine of phase into out for count samples: the polynomial cosine for the first
    polynomialCount, then the double-precision cosine rounded to single precision, adding nothing where the
    amplitude is 0. */
void addCosines (const double* phases, const double* amplitudes, double* out, int polynomialCount, int count) noexcept;

/** Lets the passes use AVX2 where the processor has it (the default), or not, so that tests and benchmarks
    can compare both paths; not while rendering. */
void allowAvx2 (bool allowed) noexcept;

/** True when the passes use AVX2. */
bool usesAvx2() noexcept;
} // namespace SegmentPasses
