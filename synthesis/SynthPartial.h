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

    /** Where a voice's current note has got to in this partial: the rendering follows exactly up to the block end. */
    struct State
    {
        std::int32_t segment = 0; // entry the segment being rendered starts at
        float segmentPhase = 0.0f; // phase of the next sample to render in it
        float entryPhase = 0.0f; // phase of its first sample
    };

    /** Index of the fade-in entry in the shared entry table. */
    std::uint32_t firstEntry = 0;
    /** Number of entries: the partial's breakpoints plus 2. */
    std::int32_t numBreakpoints = 0;
};
