#include "PartialOscillator.h"

#include "SegmentPasses.h"
#include "WrapPhase.h"

#include <algorithm>

namespace
{
double toRadiansPerSample (double hz, double sampleRate) noexcept
{
    return hz * Loris::twoPi / sampleRate;
}

// The noise part is never synthesised, so out-of-range bandwidths are corrected silently.
double clampBandwidth (double bw) noexcept
{
    return std::clamp (bw, 0.0, 1.0);
}

// Above Nyquist a partial would alias, so it is silenced instead.
double audibleAmplitude (double amplitude, double radiansPerSample) noexcept
{
    return radiansPerSample > Loris::pi ? 0.0 : amplitude;
}
} // namespace

void PartialOscillator::resetTo (const Loris::Breakpoint& bp, double sampleRate) noexcept
{
    frequency = toRadiansPerSample (bp.frequency(), sampleRate);
    amplitude = audibleAmplitude (bp.amplitude(), frequency);
    bandwidth = clampBandwidth (bp.bandwidth());
    phase = bp.phase();
}

// The segment runs through a small stack buffer in chunks: phases first, then cosines.
void PartialOscillator::oscillate (double* begin, double* end, const Loris::Breakpoint& target, double sampleRate) noexcept
{
    constexpr std::ptrdiff_t chunk = 64;
    const std::ptrdiff_t n = end - begin;
    auto ramp = startSegment (n, target, sampleRate);
    const auto polynomialSamples = SegmentPasses::polynomialSamples (n);

    double phases[chunk];
    double amplitudes[chunk];
    for (std::ptrdiff_t k = 0; k < n; k += chunk)
    {
        const auto count = static_cast<int> (std::min (chunk, n - k));
        SegmentPasses::runRamp (ramp, phases, amplitudes, count);
        const auto polynomialCount = static_cast<int> (std::clamp<std::ptrdiff_t> (polynomialSamples - k, 0, count));
        SegmentPasses::addCosines (phases, amplitudes, begin + k, polynomialCount, count);
    }

    finishSegment (ramp.phase);
}

// The increments are the means of the instantaneous frequencies at neighbouring samples, formed in double.
SegmentRamp PartialOscillator::startSegment (std::ptrdiff_t n, const Loris::Breakpoint& target, double sampleRate) noexcept
{
    targetFrequency = toRadiansPerSample (target.frequency(), sampleRate);
    targetAmplitude = audibleAmplitude (target.amplitude(), targetFrequency);
    targetBandwidth = clampBandwidth (target.bandwidth());

    SegmentRamp ramp;
    ramp.phase = static_cast<float> (phase);
    ramp.amplitude = amplitude;
    if (n > 0)
    {
        const double d = 1.0 / static_cast<double> (n);
        ramp.halfStep = (targetFrequency - frequency) * 0.5 * d;
        ramp.amplitudeStep = (targetAmplitude - amplitude) * d;
        ramp.increment = frequency + ramp.halfStep;
    }
    return ramp;
}

void PartialOscillator::finishSegment (float finalPhase) noexcept
{
    phase = wrapPhase (finalPhase);
    frequency = targetFrequency;
    amplitude = targetAmplitude;
    bandwidth = targetBandwidth;
}
