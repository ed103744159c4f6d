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

    /** Quantises the partial's breakpoint times in place; an empty partial is left unchanged. */
    void quantize (Partial& partial) const;

private:
    double interval;
    bool correctPhases = true;
};

} // namespace Loris
