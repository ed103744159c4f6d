/*
 * Walks adjacent bins of a reassigned spectrum, carrying one reassigned frequency from step to
 * step, and records a peak where two neighbours point at each other. firstCandidate supplies the
 * starting bin and carried value, select finds the crossings, and addPeak applies the floor and
 * time limits before storing.
 */
#include "SpectralPeakSelector.h"

#include "ReassignedSpectrum.h"

#include <cmath>
#include <limits>

namespace Loris
{

SpectralPeakSelector::SpectralPeakSelector (double sampleRate, std::size_t fftSize, double frequencyFloorHz, double maxTimeCorrection)
    : binWidth (sampleRate / static_cast<double> (fftSize)),
      secondsPerSample (1.0 / sampleRate),
      floorHz (frequencyFloorHz),
      floorBins (frequencyFloorHz / binWidth),
      maxCorrection (maxTimeCorrection),
      halfSize (fftSize / 2)
{
}

std::size_t SpectralPeakSelector::firstCandidate (const ReassignedSpectrum& spectrum, double& previous) const
{
    // Leaves `previous` one bin behind the returned bin, which the first comparison then uses.
    std::size_t j = 1;
    previous = std::numeric_limits<double>::quiet_NaN();
    while (j <= halfSize)
    {
        previous = spectrum.reassignedBin (j);
        ++j;
        // Negated so that NaN, the reading in silence, ends the scan too.
        if (! (previous < floorBins))
            break;
    }
    return j;
}

void SpectralPeakSelector::select (const ReassignedSpectrum& spectrum, double frameTime, std::vector<SpectralPeak>& peaks) const
{
    peaks.clear();
    double current = 0.0;
    // Adding 3 to j instead of subtracting from halfSize avoids unsigned wrap for tiny transforms;
    // the highest bin passed on is halfSize - 2.
    for (std::size_t j = firstCandidate (spectrum, current); j + 3 <= halfSize; ++j)
    {
        const double next = spectrum.reassignedBin (j + 1);
        const auto bin = static_cast<double> (j);
        // At bin 10, readings of 10.3 and 10.9 cross; 0.3 exceeds 0.1, so bin 11 is taken at 10.9
        // bins. NaN fails the test.
        if (current > bin && next < bin + 1.0)
        {
            if ((current - bin) < (bin + 1.0 - next))
                addPeak (spectrum, j, current * binWidth, frameTime, peaks);
            else
                addPeak (spectrum, j + 1, next * binWidth, frameTime, peaks);
        }
        current = next;
    }
}

void SpectralPeakSelector::addPeak (const ReassignedSpectrum& spectrum, std::size_t bin, double frequency, double frameTime,
                                    std::vector<SpectralPeak>& peaks) const
{
    if (! (frequency >= floorHz))
        return;
    const double correction = spectrum.timeCorrection (bin);
    if (! (std::abs (correction) < maxCorrection))
        return;
    // Bandwidth is a placeholder until bandwidth association.
    peaks.push_back (
        { frameTime + correction * secondsPerSample, Breakpoint (frequency, spectrum.magnitude (bin), 0.0, spectrum.phase (bin)) });
}

} // namespace Loris
