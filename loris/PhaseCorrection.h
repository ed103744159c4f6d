#pragma once

#include "Partial.h"

namespace Loris::PhaseCorrection
{

/** Phase travelled between two breakpoints dt seconds apart, frequency linear in between. */
double phaseTravel (double startFrequency, double endFrequency, double dt);

/** Walks consecutive breakpoint pairs, nudging each later frequency (by at most maxPercent % of its
    value) towards the one that reconciles both phases, then setting its phase by integration. */
void fixFrequencies (Partial& partial, double maxPercent);

/** Recomputes every phase after the first by integrating frequency forward (frequencies unchanged). */
void recomputePhases (Partial& partial);

} // namespace Loris::PhaseCorrection
