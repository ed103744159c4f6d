/*
 * Makes the frequencies and phases of a partial's breakpoints agree, pair by pair in time order.
 * Each pair starts from values the previous pair may have changed, so corrections carry forward. A
 * pair whose later breakpoint is silent is skipped; that breakpoint gets its phase from the one
 * after it, if that one sounds.
 */
#include "PhaseCorrection.h"

#include "PhaseMath.h"

#include <iterator>

namespace Loris::PhaseCorrection
{

namespace
{
double clamp (double target, double measured, double maxPercent)
{
    const double high = measured * (1.0 + maxPercent * 0.01);
    const double low = measured * (1.0 - maxPercent * 0.01);
    // With 200 Hz measured and 1 percent allowed, a target of 205 Hz gives 202 Hz.
    if (target > high)
        return high;
    if (target < low)
        return low;
    return target;
}

void fixPair (double t0, Breakpoint& b0, double t1, Breakpoint& b1, double maxPercent)
{
    const double dt = t1 - t0;
    double travel = phaseTravel (b0.frequency(), b1.frequency(), dt);
    if (b0.amplitude() == 0.0)
    {
        b0.setPhase (wrapPi (b1.phase() - travel));
        return;
    }
    // wrapPi takes the shortest way round between predicted and measured phase, and half of that
    // error is added to the travel.
    travel += 0.5 * wrapPi (b1.phase() - (b0.phase() + travel));
    // Solves phaseTravel for the later frequency: travel is pi * dt times the sum of both
    // frequencies.
    b1.setFrequency (clamp ((travel / (pi * dt)) - b0.frequency(), b1.frequency(), maxPercent));
    // Uses the frequency after clamping, so phase and frequency agree even where the limit cut the
    // correction short.
    b1.setPhase (wrapPi (b0.phase() + phaseTravel (b0.frequency(), b1.frequency(), dt)));
}
} // namespace

double phaseTravel (double startFrequency, double endFrequency, double dt)
{
    return 2.0 * pi * (0.5 * (startFrequency + endFrequency)) * dt;
}

void fixFrequencies (Partial& partial, double maxPercent)
{
    if (partial.numBreakpoints() < 2)
        return;
    for (auto b0 = partial.begin(), b1 = std::next (b0); b1 != partial.end(); b0 = b1++)
        if (b1->second.amplitude() != 0.0)
            fixPair (b0->first, b0->second, b1->first, b1->second, maxPercent);
}

void recomputePhases (Partial& partial)
{
    if (partial.numBreakpoints() < 2)
        return;
    for (auto b0 = partial.begin(), b1 = std::next (b0); b1 != partial.end(); b0 = b1++)
    {
        Breakpoint& first = b0->second;
        Breakpoint& second = b1->second;
        if (second.amplitude() == 0.0)
            continue;
        const double travel = phaseTravel (first.frequency(), second.frequency(), b1->first - b0->first);
        if (first.amplitude() != 0.0)
            second.setPhase (wrapPi (first.phase() + travel));
        else
            first.setPhase (wrapPi (second.phase() - travel));
    }
}

} // namespace Loris::PhaseCorrection
