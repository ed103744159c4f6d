#pragma once

#include "loris/Breakpoint.h"

#include <cstddef>

/** The exact single-precision oscillator, the reference for the real-time synthesis: one segment at a time
    in a single loop, the single-precision phase chain, the four-lane Cephes cosine and the accumulation
    interleaved sample by sample. Bandwidth is clamped into [0, 1] and carried only. */
class ReferenceOscillator
{
public:
    /** Takes the breakpoint's values as the whole state (frequency in Hz at the given rate). */
    void resetTo (const Loris::Breakpoint& bp, double sampleRate);

    /** Adds the segment towards target into [begin, end) and lands exactly on the target's values. */
    void oscillate (double* begin, double* end, const Loris::Breakpoint& target, double sampleRate);

    /** Instantaneous frequency in radians per sample. */
    double getFrequency() const { return frequency; }
    /** Instantaneous linear amplitude. */
    double getAmplitude() const { return amplitude; }
    /** Bandwidth of the last breakpoint taken, clamped into [0, 1]. */
    double getBandwidth() const { return bandwidth; }
    /** Phase in radians of the next sample. */
    double getPhase() const { return phase; }

    /** Moves the phase. */
    void setPhase (double newPhase) { phase = newPhase; }

private:
    float addSegment (double* out, std::ptrdiff_t n, double targetFrequency, double targetAmplitude) const;

    double frequency = 0.0;
    double amplitude = 0.0;
    double bandwidth = 0.0;
    double phase = 0.0;
};
