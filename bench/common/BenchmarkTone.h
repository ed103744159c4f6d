#pragma once

#include "loris/PartialList.h"

#include <vector>

/** The test sound the benchmarks share: a sung-like harmonic tone and its analysis. */
class BenchmarkTone
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr double pitch = 220.0;

    /** 30 harmonics of 220 Hz with a 5 Hz vibrato, a short attack, a slow decay and a little noise. */
    static std::vector<double> samples (double seconds);

    /** The tone analysed as the instrument does it (resolution 0.8 x pitch, window twice that),
        labelled against the pitch and sorted by start time; built once per length. */
    static const Loris::PartialList& partials (int seconds);
};
