#pragma once

#include "loris/Breakpoint.h"

#include <utility>
#include <vector>

/** Playback record of one partial: its breakpoints framed by a fade-in and a fade-out entry,
    with the analysed frequencies, and the playback position of the current note. */
struct SynthPartial
{
    /** Where the current note has got to in this partial. */
    struct State
    {
        unsigned currentSamp = 0;   // buffer index rendered up to (exclusive)
        int breakpointIndex = 0;    // entry reached; numBreakpoints - 1 or more once finished
        double prevFrequency = 0.0; // transposed frequency (Hz) of the entry reached
        double phase = 0.0;         // phase of the entry reached at the current transposition
    };

    /** Time (s) of the fade-in entry: the partial's start less the fade time, or 0. */
    double startTime = 0.0;
    /** Number of entries: the partial's breakpoints plus 2. */
    int numBreakpoints = 0;
    /** (time in s, breakpoint) entries with the analysed frequencies; their phases are not used. */
    std::vector<std::pair<double, Loris::Breakpoint>> breakpoints;
    /** Playback position of the current note. */
    State state;
};
