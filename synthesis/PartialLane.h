#pragma once

#include "PartialOscillator.h"
#include "SegmentRamp.h"
#include "SynthPartial.h"

#include <cstdint>

/** One record's way through one render call, segment by segment: the bookkeeping around the oscillator,
    while the samples of each segment are run on its ramp from outside (SegmentPasses), so that the
    ramps of several records can run at once. */
class PartialLane
{
public:
    /** What every lane of a call shares: the transposition and the synthesis rate. */
    struct Setting
    {
        double ratio = 1.0;
        double sampleRate = 0.0;
        double oneOverSampleRate = 0.0;
    };

    /** Picks the record up where its state left it, for a call that renders at least count samples,
        and starts the first segment with samples to run. */
    void begin (const SynthPartial::Entry* entries, int numBreakpoints, SynthPartial::State& state,
                const Setting& setting, int count);

    /** True once the call has rendered enough of the record or the record is finished. */
    bool isDone() const noexcept { return done; }

    /** Buffer index of the next sample to run. */
    unsigned getPosition() const noexcept { return segmentStart + run; }

    /** Buffer index at which the current segment ends (exclusive). */
    unsigned getSegmentEnd() const noexcept { return segmentEnd; }

    /** Buffer index at which the current segment's polynomial-cosine samples end. */
    unsigned getPolynomialEnd() const noexcept { return polynomialEnd; }

    /** The ramp of the current segment, at the next sample. */
    SegmentRamp& getRamp() noexcept { return ramp; }

    /** Notes that samples more have been run on the ramp; a segment run to its end is finished and
        the next one with samples to run is started, unless the call is done. */
    void advance (unsigned samples);

private:
    void startNextSegment();
    void completeSegment (unsigned length);

    PartialOscillator oscillator;
    SegmentRamp ramp;
    const SynthPartial::Entry* entries = nullptr;
    SynthPartial::State* state = nullptr;
    const Setting* setting = nullptr;
    int numBreakpoints = 0;
    int count = 0;
    int index = 0;
    std::int64_t rendered = 0;
    double phase = 0.0;
    unsigned segmentStart = 0;
    unsigned segmentEnd = 0;
    unsigned polynomialEnd = 0;
    unsigned run = 0;
    bool done = true;
};
