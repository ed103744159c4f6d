#pragma once

#include <cstddef>

/** Playback record of one partial: where its entries lie in the shared entry table. The entries are
    the partial's breakpoints framed by a fade-in and a fade-out entry, with the analysed frequencies. */
struct SynthPartial
{
    /** One entry: a breakpoint's time (s) and analysed values; phases are computed when played. */
    struct Entry
    {
        double time = 0.0;
        double frequency = 0.0;
        double amplitude = 0.0;
        double bandwidth = 0.0;
    };

    /** Where a voice's current note has got to in this partial. */
    struct State
    {
        unsigned currentSamp = 0;   // buffer index rendered up to (exclusive)
        int breakpointIndex = 0;    // entry reached; numBreakpoints - 1 or more once finished
        double prevFrequency = 0.0; // transposed frequency (Hz) of the entry reached
        double phase = 0.0;         // phase of the entry reached at the current transposition
    };

    /** Index of the fade-in entry in the shared entry table. */
    std::size_t firstEntry = 0;
    /** Number of entries: the partial's breakpoints plus 2. */
    int numBreakpoints = 0;
};
