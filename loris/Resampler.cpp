/*
 * Rebuilds a partial on a time grid: breakpoint times round to grid steps, and their parameters
 * are read from the untouched original at the new times. With phase correction on, phases are
 * recomputed before this and frequencies adjusted after it.
 */
#include "Resampler.h"

#include "Exception.h"
#include "PhaseCorrection.h"

#include <cmath>

namespace Loris
{

namespace
{
constexpr double quantizeFadeTime = 1.0;
constexpr double maxFrequencyFixPercent = 5.0;
} // namespace

Resampler::Resampler (double sampleInterval) : interval (sampleInterval)
{
    if (sampleInterval <= 0.0)
        LORIS_THROW (InvalidArgument, "Resampler sample interval must be positive.");
}

double Resampler::gridIndex (double time) const
{
    // With interval 0.01, time 0.026 gives trunc (3.1) = 3, so it lands on 0.03.
    return std::trunc (0.5 + time / interval);
}

void Resampler::quantize (Partial& partial) const
{
    // An infinite interval passes the constructor's check, and infinity times step 0 would give a
    // NaN time.
    if (partial.empty() || ! std::isfinite (interval))
        return;

    if (correctPhases)
        PhaseCorrection::recomputePhases (partial);

    Partial quantized;
    quantized.setLabel (partial.label());
    quantized.reserve (partial.numBreakpoints());
    for (const auto& [time, bp] : partial)
    {
        const double step = gridIndex (time);
        const double lastStep = quantized.empty() ? step - 1.0 : gridIndex (quantized.endTime());
        if (lastStep != step || bp.amplitude() == 0.0)
            quantized.insert (interval * step, resampledBreakpoint (partial, time, bp, interval * step));
    }

    if (correctPhases)
        PhaseCorrection::fixFrequencies (quantized, maxFrequencyFixPercent);
    partial = std::move (quantized);
}

Breakpoint Resampler::resampledBreakpoint (const Partial& partial, double time, const Breakpoint& bp, double gridTime)
{
    // Values are re-interpolated at the grid time; the first breakpoint to reach a step wins.
    Breakpoint out = partial.parametersAt (gridTime, quantizeFadeTime);
    // A null stays silent even where interpolation gives some amplitude; moved earlier, its phase
    // is wound back from the original time.
    if (bp.amplitude() == 0.0)
    {
        out.setAmplitude (0.0);
        if (gridTime < time)
            out.setPhase (bp.phase() - PhaseCorrection::phaseTravel (out.frequency(), bp.frequency(), time - gridTime));
    }
    return out;
}

} // namespace Loris
