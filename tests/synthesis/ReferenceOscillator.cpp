/*
 * Adds one sinusoidal segment at a time into a caller's buffer, ramping frequency and amplitude
 * linearly from the stored state to a target breakpoint. The state left by one segment is the
 * start of the next, so segments must be rendered in time order after resetTo, at one sample rate,
 * because frequency is stored in radians per sample.
 */
#include "ReferenceOscillator.h"

#include "VectorCosine.h"

#include "loris/PhaseMath.h"

#include <algorithm>

namespace
{
double toRadiansPerSample (double hz, double sampleRate)
{
    return hz * Loris::twoPi / sampleRate;
}

// Silences frequencies above Nyquist, such as 22051 Hz at 44100 Hz; the frequency itself is kept,
// so the phase goes on running.
double audibleAmplitude (double amplitude, double radiansPerSample)
{
    return radiansPerSample > Loris::pi ? 0.0 : amplitude;
}

float advance (float phase, double increment)
{
    return static_cast<float> (static_cast<double> (phase) + increment);
}
} // namespace

void ReferenceOscillator::resetTo (const Loris::Breakpoint& bp, double sampleRate)
{
    frequency = toRadiansPerSample (bp.frequency(), sampleRate);
    amplitude = audibleAmplitude (bp.amplitude(), frequency);
    bandwidth = std::clamp (bp.bandwidth(), 0.0, 1.0);
    phase = bp.phase();
}

void ReferenceOscillator::oscillate (double* begin, double* end, const Loris::Breakpoint& target, double sampleRate)
{
    const double targetFrequency = toRadiansPerSample (target.frequency(), sampleRate);
    const double targetAmplitude = audibleAmplitude (target.amplitude(), targetFrequency);
    const std::ptrdiff_t n = end - begin;
    // An empty segment must not reach addSegment, which divides by n. Its phase is still rounded
    // to float and wrapped, so 5.0 becomes about -1.283.
    const float finalPhase = n > 0 ? addSegment (begin, n, targetFrequency, targetAmplitude) : static_cast<float> (phase);
    phase = Loris::wrapPi (finalPhase);
    frequency = targetFrequency;
    amplitude = targetAmplitude;
    bandwidth = std::clamp (target.bandwidth(), 0.0, 1.0);
}

float ReferenceOscillator::addSegment (double* out, std::ptrdiff_t n, double targetFrequency, double targetAmplitude) const
{
    const double d = 1.0 / static_cast<double> (n);
    // Starting half a step in makes the increments sum to n times the mean frequency: from 0.1 to
    // 0.5 over 4 samples they are 0.15, 0.25, 0.35 and 0.45, together 1.2.
    const double halfStep = (targetFrequency - frequency) * 0.5 * d;
    const double amplitudeStep = (targetAmplitude - amplitude) * d;

    double increment = frequency + halfStep;
    double a = amplitude;
    float phi = static_cast<float> (phase);
    std::ptrdiff_t k = 0;

    // The strict comparison leaves one to four samples to the double cosine below: n = 8 splits
    // into 4 + 4, n = 9 into 8 + 1.
    for (; k + 4 < n; k += 4)
    {
        float phases[4];
        double amplitudes[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            phases[lane] = phi;
            amplitudes[lane] = a;
            phi = advance (phi, increment);
            increment += halfStep;
            increment += halfStep;
            a += amplitudeStep;
        }

        float cosines[4];
        CephesCosine::cosine4 (phases, cosines);
        for (int lane = 0; lane < 4; ++lane)
            out[k + lane] += amplitudes[lane] * static_cast<double> (cosines[lane]);
    }

    for (; k < n; ++k)
    {
        if (a != 0.0)
            out[k] += a * static_cast<double> (static_cast<float> (std::cos (static_cast<double> (phi))));
        phi = advance (phi, increment);
        increment += halfStep;
        increment += halfStep;
        a += amplitudeStep;
    }

    return phi;
}
