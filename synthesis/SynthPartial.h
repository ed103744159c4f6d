#pragma once

#include <cstdint>

/** Playback record of one partial: where its entries lie in the shared entry table. The entries are
    the partial's breakpoints framed by a fade-in and a fade-out entry, with the analysed frequencies. */
struct SynthPartial
{
    /** One entry, compact: a breakpoint's time (s), analysed frequency (Hz) and amplitude, and the phase
        (rad, unwrapped) that playback reaches at it at ratio 1, each entry's frequency held until the next. */
    struct Entry
    {
        double time = 0.0;
        double frequency = 0.0;
        double phase = 0.0;
        float amplitude = 0.0f;
    };

    /** Where a voice's current note has got to in this partial. Two cursors: the schedule decides, block by
        block, at which entries the phase restarts from the entry's own phase (a block renders at least its
        sample count from where it is, in whole segments); the rendering follows exactly up to the block end. */
    struct State
    {
        std::uint32_t scheduledSamp = 0; // sample the schedule has reached
        std::int32_t scheduledIndex = 0; // entry the schedule has reached; numBreakpoints - 1 or more once through
        std::int32_t segment = 0;        // entry the segment being rendered starts at
        std::uint32_t segmentStart = 0;  // its first sample
        double segmentPhase = 0.0;       // single-precision phase of the next sample to render in it
    };

    /** Index of the fade-in entry in the shared entry table. */
    std::uint32_t firstEntry = 0;
    /** Number of entries: the partial's breakpoints plus 2. */
    std::int32_t numBreakpoints = 0;
};
