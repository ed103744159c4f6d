#pragma once

#include "SegmentRamp.h"

#include "loris/Breakpoint.h"

#include <cstddef>

/** Renders one partial segment at a time: a sinusoid whose frequency and amplitude move
    linearly to a target breakpoint, added into a buffer of doubles. Bandwidth is carried only. */
class PartialOscillator
{
public:
    /** Takes the breakpoint's values as the whole state (frequency in Hz at the given rate). */
    void resetTo (const Loris::Breakpoint& bp, double sampleRate) noexcept;

    /** Adds the segment towards target into [begin, end) and lands exactly on the target's values. */
    void oscillate (double* begin, double* end, const Loris::Breakpoint& target, double sampleRate) noexcept;

    /** Starts a segment of n samples towards target and returns the ramp its samples follow; the caller
        runs the ramp over the n samples (SegmentPasses) and then calls finishSegment. */
    SegmentRamp startSegment (std::ptrdiff_t n, const Loris::Breakpoint& target, double sampleRate) noexcept;

    /** Lands on the values of the started segment's target, with the phase after its last sample. */
    void finishSegment (float finalPhase) noexcept;

    /** Instantaneous frequency in radians per sample. */
    double getFrequency() const noexcept { return frequency; }
    /** Instantaneous linear amplitude. */
    double getAmplitude() const noexcept { return amplitude; }
    /** Linear amplitude the started segment ends at. */
    double getTargetAmplitude() const noexcept { return targetAmplitude; }
    /** Bandwidth of the last breakpoint taken, clamped into [0, 1]. */
    double getBandwidth() const noexcept { return bandwidth; }
    /** Phase in radians of the next sample. */
    double getPhase() const noexcept { return phase; }
    /** Moves the phase, e.g. to align a partial that starts from silence. */
    void setPhase (double newPhase) noexcept { phase = newPhase; }

private:
    double frequency = 0.0;
    double amplitude = 0.0;
    double bandwidth = 0.0;
    double phase = 0.0;
    double targetFrequency = 0.0;
    double targetAmplitude = 0.0;
    double targetBandwidth = 0.0;
};
