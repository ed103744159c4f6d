#pragma once

#include "Partial.h"

namespace Loris
{

/** Moves breakpoint times onto a grid of whole sample intervals. */
class Resampler
{
public:
    explicit Resampler (double sampleInterval);

    void setPhaseCorrect (bool correct) { correctPhases = correct; }
    bool phaseCorrect() const { return correctPhases; }

    /** Quantises the partial's breakpoint times in place; an empty partial, or any partial when the
        interval is not finite, is left unchanged. */
    void quantize (Partial& partial) const;

private:
    double gridIndex (double time) const;
    static Breakpoint resampledBreakpoint (const Partial& partial, double time, const Breakpoint& bp, double gridTime);

    double interval;
    bool correctPhases = true;
};

} // namespace Loris
