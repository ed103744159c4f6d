#pragma once

#include "ReferenceOscillator.h"

#include "loris/PartialList.h"

#include <deque>
#include <utility>
#include <vector>

/** Reference for the real-time synthesizer: the straightforward algorithm, one partial and one segment
    at a time with the reference oscillator, that clears the whole buffer and rescales and re-phases
    every breakpoint at each rewind. The phase runs on from segment to segment. */
class EagerSynthesizer
{
public:
    EagerSynthesizer (std::vector<double>& buffer, double sampleRate);

    /** Builds the records and rewinds with factor 1. */
    void setPartials (const Loris::PartialList& partials);

    /** Rewinds and multiplies every stored frequency by factor. */
    void reset (double factor);

    /** Completes every buffer sample before the new total. */
    void render (int count);

private:
    struct Record
    {
        double startTime = 0.0;
        int numBreakpoints = 0;
        std::vector<std::pair<double, Loris::Breakpoint>> breakpoints;
        unsigned currentSamp = 0;
        int breakpointIndex = 0;
        double prevFrequency = 0.0;
        double phase = 0.0; // where the oscillator stopped
    };

    void synthesizePartial (Record& p, int count);
    unsigned sampleIndex (double time) const;
    static bool finished (const Record& p);

    ReferenceOscillator oscillator;
    std::vector<double>& buffer;
    const double fadeTime = 0.001;
    const double sampleRate;
    double oneOverSampleRate = 0.0;
    std::vector<Record> records;
    int nextRecord = 0;
    int totalSamples = 0;
    std::deque<Record*> active;
};
