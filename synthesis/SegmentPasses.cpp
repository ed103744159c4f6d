/*
 * Steps ramps of phase, increment and amplitude sample by sample, and turns arrays of phases and
 * amplitudes into sums of cosines. A ramp's values are recorded before each step, and a bank does
 * this for many slots at once, each slot writing along its own row from the column the shared
 * clock gives. The clock moves only after a whole pass, so every slot of that pass starts at the
 * same column. The plain, SSE2 and AVX2 ways of stepping perform the same operations in the same
 * order, and a change to one has to be made in the others. The AVX2 code runs only where the
 * processor has it and a process-wide switch allows it.
 */
#include "SegmentPasses.h"

#include "VectorCosine.h"

#include <atomic>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
float advance (float phase, double increment) noexcept
{
    // The sum is formed in double precision and then rounded to single, so the phase loses the
    // same low bits at every sample. At phase 8 single-precision values lie about 9.5e-7 apart, so
    // an increment of 1e-7 leaves the phase at 8.
    return static_cast<float> (static_cast<double> (phase) + increment);
}

void step (SegmentRamp& ramp) noexcept
{
    // The phase moves by the increment as it stood before this step: with increment 0.10 and
    // halfStep 0.01 it gains 0.10 now and 0.12 at the next step.
    ramp.phase = advance (ramp.phase, ramp.increment);
    // Two additions round twice, which can differ in the last bit from adding the doubled step
    // once; the vector versions add twice for the same reason.
    ramp.increment += ramp.halfStep;
    ramp.increment += ramp.halfStep;
    ramp.amplitude += ramp.amplitudeStep;
}

// Sample j of a pass goes to slot * stride + clock + j, so clock plus count must not exceed
// stride, or a slot's samples run into the next slot's row.
constexpr std::size_t stride = RampBank::rowStride;

#ifdef __SSE2__
// One step of two slots: lane for lane the same operations as step(); their samples go to the
// row of slot and the next at index j.
inline void stepPair (double* phases, double* amplitudes, const RampBank& bank, int slot,
                      __m128d& phase, __m128d& increment, __m128d& amplitude) noexcept
{
    // A store writes only the low lane, so the high lane is first moved down by the unpack and
    // then goes one row further.
    _mm_store_sd (phases, phase);
    _mm_store_sd (phases + stride, _mm_unpackhi_pd (phase, phase));
    _mm_store_sd (amplitudes, amplitude);
    _mm_store_sd (amplitudes + stride, _mm_unpackhi_pd (amplitude, amplitude));
    // The aligned load takes two slots at once, so slot has to be even.
    const __m128d halfStep = _mm_load_pd (bank.halfStep + slot);
    // Narrowing to single precision and widening again is the rounding of advance(); without it
    // the phases would drift away from those of step().
    phase = _mm_cvtps_pd (_mm_cvtpd_ps (_mm_add_pd (phase, increment)));
    increment = _mm_add_pd (_mm_add_pd (increment, halfStep), halfStep);
    amplitude = _mm_add_pd (amplitude, _mm_load_pd (bank.amplitudeStep + slot));
}

// Eight slots from first on, two per register.
void runEight (RampBank& bank, int first, int count) noexcept
{
    // The state stays in registers for the whole loop and returns to the bank only after it.
    __m128d phase0 = _mm_load_pd (bank.phase + first), increment0 = _mm_load_pd (bank.increment + first), amplitude0 = _mm_load_pd (bank.amplitude + first);
    __m128d phase1 = _mm_load_pd (bank.phase + first + 2), increment1 = _mm_load_pd (bank.increment + first + 2), amplitude1 = _mm_load_pd (bank.amplitude + first + 2);
    __m128d phase2 = _mm_load_pd (bank.phase + first + 4), increment2 = _mm_load_pd (bank.increment + first + 4), amplitude2 = _mm_load_pd (bank.amplitude + first + 4);
    __m128d phase3 = _mm_load_pd (bank.phase + first + 6), increment3 = _mm_load_pd (bank.increment + first + 6), amplitude3 = _mm_load_pd (bank.amplitude + first + 6);

    const std::size_t row = static_cast<std::size_t> (first) * stride + bank.clock;
    double* const phases = bank.phases.data() + row;
    double* const amplitudes = bank.amplitudes.data() + row;
    for (int j = 0; j < count; ++j)
    {
        // The four pairs do not depend on one another, so the processor can overlap their chains
        // of additions.
        stepPair (phases + j, amplitudes + j, bank, first, phase0, increment0, amplitude0);
        stepPair (phases + 2 * stride + j, amplitudes + 2 * stride + j, bank, first + 2, phase1, increment1, amplitude1);
        stepPair (phases + 4 * stride + j, amplitudes + 4 * stride + j, bank, first + 4, phase2, increment2, amplitude2);
        stepPair (phases + 6 * stride + j, amplitudes + 6 * stride + j, bank, first + 6, phase3, increment3, amplitude3);
    }

    const __m128d endPhases[] = { phase0, phase1, phase2, phase3 };
    const __m128d endIncrements[] = { increment0, increment1, increment2, increment3 };
    const __m128d endAmplitudes[] = { amplitude0, amplitude1, amplitude2, amplitude3 };
    for (int p = 0; p < 4; ++p)
    {
        _mm_store_pd (bank.phase + first + 2 * p, endPhases[p]);
        _mm_store_pd (bank.increment + first + 2 * p, endIncrements[p]);
        _mm_store_pd (bank.amplitude + first + 2 * p, endAmplitudes[p]);
    }
}

// Whole groups of four; count is a multiple of 4.
void addGroups (const double* phases, const double* amplitudes, double* out, int count) noexcept
{
    // Each turn reads and writes four elements whatever is left: a count of 6 would also touch
    // elements 6 and 7.
    for (int k = 0; k < count; k += 4)
    {
        // Each conversion leaves two floats in the lower half of its register, and the move joins
        // them in sample order. Only the cosine is single precision; the product and the sum stay
        // double.
        const __m128 group = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (phases + k)), _mm_cvtpd_ps (_mm_loadu_pd (phases + k + 2)));
        const __m128 cosines = CephesCosine::cosine4 (group);
        const __m128d low = _mm_mul_pd (_mm_loadu_pd (amplitudes + k), _mm_cvtps_pd (cosines));
        const __m128d high = _mm_mul_pd (_mm_loadu_pd (amplitudes + k + 2), _mm_cvtps_pd (_mm_movehl_ps (cosines, cosines)));
        _mm_storeu_pd (out + k, _mm_add_pd (_mm_loadu_pd (out + k), low));
        _mm_storeu_pd (out + k + 2, _mm_add_pd (_mm_loadu_pd (out + k + 2), high));
    }
}
#else
void runEight (RampBank& bank, int first, int count) noexcept
{
    for (int slot = first; slot < first + 8; ++slot)
    {
        // The ramp is a local copy, so its end state has to be loaded back for the next pass to
        // continue from it.
        auto ramp = bank.ramp (slot);
        const std::size_t row = static_cast<std::size_t> (slot) * stride + bank.clock;
        SegmentPasses::runRamp (ramp, bank.phases.data() + row, bank.amplitudes.data() + row, count);
        bank.load (slot, ramp);
    }
}

void addGroups (const double* phases, const double* amplitudes, double* out, int count) noexcept
{
    for (int k = 0; k < count; k += 4)
    {
        float group[4], cosines[4];
        for (int lane = 0; lane < 4; ++lane)
            group[lane] = static_cast<float> (phases[k + lane]);
        CephesCosine::cosine4 (group, cosines);
        for (int lane = 0; lane < 4; ++lane)
            out[k + lane] += amplitudes[k + lane] * static_cast<double> (cosines[lane]);
    }
}
#endif

#ifdef CEPHES_COSINE_AVX2
// Lane i of the register goes to out[i * stride].
__attribute__ ((target ("avx2"))) inline void storeQuad (double* out, __m256d values) noexcept
{
    // Lanes 0 and 1 sit in the lower half and 2 and 3 in the upper; each goes out alone because
    // the rows are stride apart.
    const __m128d low = _mm256_castpd256_pd128 (values);
    const __m128d high = _mm256_extractf128_pd (values, 1);
    _mm_store_sd (out, low);
    _mm_store_sd (out + stride, _mm_permute_pd (low, 1));
    _mm_store_sd (out + 2 * stride, high);
    _mm_store_sd (out + 3 * stride, _mm_permute_pd (high, 1));
}

// Lane for lane the same operations as step(), four slots at a time. The amplitudes stay in the bank:
// their chain is short, and the registers are needed for the phase chains.
__attribute__ ((target ("avx2"))) inline void storeAndStepAmplitudes (double* amplitudes, RampBank& bank, int slot) noexcept
{
    // The amplitude is stored before it is stepped, which pairs it with the phase recorded for the
    // same sample. The aligned loads need slot to be a multiple of 4.
    const __m256d amplitude = _mm256_load_pd (bank.amplitude + slot);
    storeQuad (amplitudes, amplitude);
    _mm256_store_pd (bank.amplitude + slot, _mm256_add_pd (amplitude, _mm256_load_pd (bank.amplitudeStep + slot)));
}

__attribute__ ((target ("avx2"))) inline __m256d nextPhases (__m256d phase, __m256d increment) noexcept
{
    return _mm256_cvtps_pd (_mm256_cvtpd_ps (_mm256_add_pd (phase, increment)));
}

__attribute__ ((target ("avx2"))) inline __m256d nextIncrements (__m256d increment, const RampBank& bank, int slot) noexcept
{
    const __m256d halfStep = _mm256_load_pd (bank.halfStep + slot);
    return _mm256_add_pd (_mm256_add_pd (increment, halfStep), halfStep);
}

// All sixteen slots, four per register. The pass waits on the phase chains, so silent slots run for free.
__attribute__ ((target ("avx2"))) void runSixteen (RampBank& bank, int count) noexcept
{
    static_assert (RampBank::slots == 16, "four registers of four slots");
    __m256d phase0 = _mm256_load_pd (bank.phase), increment0 = _mm256_load_pd (bank.increment);
    __m256d phase1 = _mm256_load_pd (bank.phase + 4), increment1 = _mm256_load_pd (bank.increment + 4);
    __m256d phase2 = _mm256_load_pd (bank.phase + 8), increment2 = _mm256_load_pd (bank.increment + 8);
    __m256d phase3 = _mm256_load_pd (bank.phase + 12), increment3 = _mm256_load_pd (bank.increment + 12);

    // The pass starts at slot 0, so the clock alone gives the offset.
    double* const phases = bank.phases.data() + bank.clock;
    double* const amplitudes = bank.amplitudes.data() + bank.clock;
    for (int j = 0; j < count; ++j)
    {
        storeQuad (phases + j, phase0);
        storeQuad (phases + 4 * stride + j, phase1);
        storeQuad (phases + 8 * stride + j, phase2);
        storeQuad (phases + 12 * stride + j, phase3);
        // The phases must advance before the increments change, as in step().
        phase0 = nextPhases (phase0, increment0);
        phase1 = nextPhases (phase1, increment1);
        phase2 = nextPhases (phase2, increment2);
        phase3 = nextPhases (phase3, increment3);
        increment0 = nextIncrements (increment0, bank, 0);
        increment1 = nextIncrements (increment1, bank, 4);
        increment2 = nextIncrements (increment2, bank, 8);
        increment3 = nextIncrements (increment3, bank, 12);
        storeAndStepAmplitudes (amplitudes + j, bank, 0);
        storeAndStepAmplitudes (amplitudes + 4 * stride + j, bank, 4);
        storeAndStepAmplitudes (amplitudes + 8 * stride + j, bank, 8);
        storeAndStepAmplitudes (amplitudes + 12 * stride + j, bank, 12);
    }

    // Only phases and increments are written back here; the amplitudes were updated in the bank at
    // every sample.
    _mm256_store_pd (bank.phase, phase0);
    _mm256_store_pd (bank.phase + 4, phase1);
    _mm256_store_pd (bank.phase + 8, phase2);
    _mm256_store_pd (bank.phase + 12, phase3);
    _mm256_store_pd (bank.increment, increment0);
    _mm256_store_pd (bank.increment + 4, increment1);
    _mm256_store_pd (bank.increment + 8, increment2);
    _mm256_store_pd (bank.increment + 12, increment3);
}

// Two groups of four at a time; count is a multiple of 4.
__attribute__ ((target ("avx2"))) void addGroupsAvx2 (const double* phases, const double* amplitudes, double* out, int count) noexcept
{
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        // The upper half is the first argument, hence samples k + 4 to k + 7 come before k to k +
        // 3.
        const __m256 group = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_loadu_pd (phases + k + 4)), _mm256_cvtpd_ps (_mm256_loadu_pd (phases + k)));
        const __m256 cosines = CephesCosine::cosine8 (group);
        const __m256d low = _mm256_mul_pd (_mm256_loadu_pd (amplitudes + k), _mm256_cvtps_pd (_mm256_castps256_ps128 (cosines)));
        const __m256d high = _mm256_mul_pd (_mm256_loadu_pd (amplitudes + k + 4), _mm256_cvtps_pd (_mm256_extractf128_ps (cosines, 1)));
        _mm256_storeu_pd (out + k, _mm256_add_pd (_mm256_loadu_pd (out + k), low));
        _mm256_storeu_pd (out + k + 4, _mm256_add_pd (_mm256_loadu_pd (out + k + 4), high));
    }
    // Either nothing or one group of four is left: a count of 12 takes 8 above and 4 here.
    addGroups (phases + k, amplitudes + k, out + k, count - k);
}

bool processorHasAvx2() noexcept
{
    // The check runs during static initialisation, so the processor data is set up explicitly
    // before it is queried.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

const bool avx2Available = processorHasAvx2();
// Relaxed order is enough, as the flag guards no other data.
std::atomic<bool> avx2Allowed { true };

bool avx2() noexcept
{
    // Both must hold, so allowing AVX2 cannot turn it on where the processor lacks it.
    return avx2Available && avx2Allowed.load (std::memory_order_relaxed);
}
#else
constexpr bool avx2() noexcept
{
    return false;
}
#endif

// The last, incomplete group of polynomial samples is padded, so that it too comes from the four-lane code.
void addPaddedGroup (const double* phases, const double* amplitudes, double* out, int count) noexcept
{
    // Unused lanes hold phase 0, and their cosines are dropped. Only count elements are read and
    // written, so the samples after them stay untouched.
    float group[4] = {};
    for (int k = 0; k < count; ++k)
        group[k] = static_cast<float> (phases[k]);
    float cosines[4];
    CephesCosine::cosine4 (group, cosines);
    for (int k = 0; k < count; ++k)
        out[k] += amplitudes[k] * static_cast<double> (cosines[k]);
}
} // namespace

void SegmentPasses::runRamp (SegmentRamp& ramp, double* phases, double* amplitudes, int count) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        // The first entry is the phase the ramp came in with, and the ramp is left at the sample
        // after the last, so consecutive calls join up without a gap or a repeat.
        phases[j] = static_cast<double> (ramp.phase);
        amplitudes[j] = ramp.amplitude;
        step (ramp);
    }
}

void SegmentPasses::runRamps (RampBank& bank, int slotsInUse, int count) noexcept
{
#ifdef CEPHES_COSINE_AVX2
    // The wide pass always steps all sixteen slots and ignores slotsInUse.
    if (avx2())
        runSixteen (bank, count);
    else
#endif
    {
        // The first eight always run; with 9 slots in use the second eight run too. With 8 or
        // fewer, slots 8 to 15 keep their state and their rows are not written.
        runEight (bank, 0, count);
        if (slotsInUse > 8)
            runEight (bank, 8, count);
    }
    // Both halves read the clock as their column, so it may move only after the second. From clock
    // 32, a count of 16 fills columns 32 to 47 and leaves 48.
    bank.clock += static_cast<unsigned> (count);
}

void SegmentPasses::addCosines (const double* phases, const double* amplitudes, double* out, int polynomialCount, int count) noexcept
{
    // Clearing the two low bits rounds down to a multiple of 4. With polynomialCount 10 and count
    // 12, samples 0 to 7 go in whole groups, 8 and 9 in the padded one, and 10 and 11 through
    // std::cos.
    const int whole = polynomialCount & ~3;
#ifdef CEPHES_COSINE_AVX2
    if (avx2())
        addGroupsAvx2 (phases, amplitudes, out, whole);
    else
#endif
        addGroups (phases, amplitudes, out, whole);

    if (whole < polynomialCount)
        addPaddedGroup (phases + whole, amplitudes + whole, out + whole, polynomialCount - whole);

    // These samples take the cosine of the unrounded double phase and round only the result. A
    // zero amplitude would add nothing, so the costly call is skipped.
    for (int k = polynomialCount; k < count; ++k)
        if (amplitudes[k] != 0.0)
            out[k] += amplitudes[k] * static_cast<double> (static_cast<float> (std::cos (phases[k])));
}

void SegmentPasses::allowAvx2 ([[maybe_unused]] bool allowed) noexcept
{
#ifdef CEPHES_COSINE_AVX2
    // Calls of runRamps and addCosines read the switch afresh, so a change needs no other setup.
    avx2Allowed.store (allowed, std::memory_order_relaxed);
#endif
}

bool SegmentPasses::usesAvx2() noexcept
{
    return avx2();
}
