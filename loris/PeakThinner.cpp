/*
 * Splits a frame's peaks into kept and rejected by level and spacing. thin visits them from
 * loudest to quietest, so a loud peak claims its surroundings before a quieter one is tested.
 * masked searches the frequencies that keep has recorded so far.
 */
#include "PeakThinner.h"

#include <algorithm>
#include <cmath>

namespace Loris
{

// Decibels become linear amplitudes: a floor of -60 dB gives 0.001, and a fade range of 20 dB puts
// fadeAmplitude at 0.01.
PeakThinner::PeakThinner (double resolutionHz, double floorDb, double fadeRangeDb, std::size_t maxPeaks)
    : resolution (resolutionHz),
      floorAmplitude (std::pow (10.0, 0.05 * floorDb)),
      fadeAmplitude (std::pow (10.0, 0.05 * (floorDb + fadeRangeDb)))
{
    keptFrequencies.reserve (maxPeaks);
}

void PeakThinner::thin (std::vector<SpectralPeak>& peaks, std::vector<SpectralPeak>& kept, std::vector<SpectralPeak>& rejected)
{
    // Ties in amplitude keep selection (frequency) order.
    std::sort (peaks.begin(), peaks.end(),
               [] (const SpectralPeak& a, const SpectralPeak& b)
               {
                   const double x = a.breakpoint.amplitude(), y = b.breakpoint.amplitude();
                   return x > y || (x == y && a.breakpoint.frequency() < b.breakpoint.frequency());
               });
    peaks.erase (std::remove_if (peaks.begin(), peaks.end(), [] (const SpectralPeak& p) { return 0.0 > p.time; }), peaks.end());

    kept.clear();
    rejected.clear();
    keptFrequencies.clear();
    for (const auto& peak : peaks)
    {
        if (peak.breakpoint.amplitude() > floorAmplitude && ! masked (peak.breakpoint.frequency()))
            keep (peak, kept);
        else
            rejected.push_back (peak);
    }
}

bool PeakThinner::masked (double frequency) const
{
    const double low = frequency - resolution;
    const double high = frequency + resolution;
    // The bounds are exclusive: with a resolution of 50 Hz and a kept peak at 100 Hz, one at 150
    // Hz is not masked.
    const auto above = std::upper_bound (keptFrequencies.begin(), keptFrequencies.end(), low);
    return above != keptFrequencies.end() && *above < high;
}

void PeakThinner::keep (SpectralPeak peak, std::vector<SpectralPeak>& kept)
{
    const double f = peak.breakpoint.frequency();
    // Inserting at the upper bound keeps the list ascending, as the search in masked requires.
    keptFrequencies.insert (std::upper_bound (keptFrequencies.begin(), keptFrequencies.end(), f), f);

    const double a = peak.breakpoint.amplitude();
    // The gain rises from 0 at the floor to 1 at fadeAmplitude: with limits 0.001 and 0.01, an
    // amplitude of 0.0055 is halved.
    if (a < fadeAmplitude)
        peak.breakpoint.setAmplitude (a * (1.0 - (fadeAmplitude - a) / (fadeAmplitude - floorAmplitude)));
    kept.push_back (peak);
}

} // namespace Loris
