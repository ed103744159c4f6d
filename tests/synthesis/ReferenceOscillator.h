#pragma once

#include "loris/Breakpoint.h"

#include <cstddef>

/** Reference for the partial oscillator: one segment at a time in a single loop, the phase chain,
    the four-lane cosine and the accumulation interleaved sample by sample. */
class ReferenceOscillator
{
public:
    /** Takes the breakpoint's values as the whole state (frequency in Hz at the given rate). */
    void resetTo (const Loris::Breakpoint& bp, double sampleRate);

    /** Adds the segment towards target into [begin, end) and lands exactly on the target's values. */
    void oscillate (double* begin, double* end, const Loris::Breakpoint& target, double sampleRate);

    /** Instantaneous linear amplitude. */
    double getAmplitude() const { return amplitude; }

    /** Moves the phase. */
    void setPhase (double newPhase) { phase = newPhase; }

private:
    float addSegment (double* out, std::ptrdiff_t n, double targetFrequency, double targetAmplitude) const;

    double frequency = 0.0;
    double amplitude = 0.0;
    double phase = 0.0;
};
