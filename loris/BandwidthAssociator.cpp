/*
 * Turns the energy of rejected peaks into noise on the kept peaks near them. Each frame, kept
 * amplitudes and rejected energies are spread over overlapping frequency regions; every kept peak
 * then draws from its two regions in proportion to its part of their weight. The region arrays are
 * refilled for each frame, so nothing carries over.
 */
#include "BandwidthAssociator.h"

#include <algorithm>
#include <cmath>

namespace Loris
{

// At 44100 Hz with regions 2000 Hz wide there are 22, spaced 1000 Hz apart, half a width.
BandwidthAssociator::BandwidthAssociator (double regionWidthHz, double sampleRate)
    : numRegions (static_cast<int> (sampleRate / regionWidthHz)),
      regionRate (2.0 / regionWidthHz),
      weights (static_cast<std::size_t> (numRegions), 0.0),
      surplus (static_cast<std::size_t> (numRegions), 0.0)
{
}

void BandwidthAssociator::associate (std::vector<SpectralPeak>& kept, const std::vector<SpectralPeak>& rejected)
{
    // With no peak to carry it, the rejected energy of this frame is dropped.
    if (kept.empty())
        return;

    std::fill (weights.begin(), weights.end(), 0.0);
    std::fill (surplus.begin(), surplus.end(), 0.0);
    for (const auto& peak : kept)
        if (peak.breakpoint.frequency() > 0.0)
            distribute (peak.breakpoint.frequency(), peak.breakpoint.amplitude(), weights);
    for (const auto& peak : rejected)
        if (peak.breakpoint.frequency() > 0.0)
            distribute (peak.breakpoint.frequency(), peak.breakpoint.amplitude() * peak.breakpoint.amplitude(), surplus);

    for (auto& peak : kept)
    {
        // Both sums must be complete by now, and the amplitude still the one that was weighed.
        const double noise = noiseFor (peak.breakpoint);
        peak.breakpoint.setBandwidth (0.0);
        peak.breakpoint.addNoiseEnergy (noise);
    }
}

BandwidthAssociator::Split BandwidthAssociator::split (double frequency) const
{
    const double x = frequency * regionRate;
    const double whole = std::floor (x);
    // With regions 1000 Hz apart, 2300 Hz gives x = 2.3: region 2 takes 0.7 and region 3 takes
    // 0.3. Beyond the last region the index is held there and alpha is 0, so that region takes
    // everything.
    const int below = x < 0.0 ? -1 : static_cast<int> (std::min (whole, numRegions - 1.0));
    return { below, below + 1, x > numRegions ? 0.0 : x - whole };
}

void BandwidthAssociator::distribute (double frequency, double value, std::vector<double>& regions) const
{
    const auto [below, above, alpha] = split (frequency);
    if (above < numRegions)
        regions[static_cast<std::size_t> (above)] += alpha * value;
    if (below >= 0)
        regions[static_cast<std::size_t> (below)] += (1.0 - alpha) * value;
}

double BandwidthAssociator::noiseFor (const Breakpoint& bp) const
{
    // The two lowest regions never give noise.
    const auto [below, above, alpha] = split (bp.frequency());
    const double a = bp.amplitude();
    double noise = 0.0;
    // A peak exactly on a region adds nothing to the one above, whose weight may be zero; testing
    // alpha avoids dividing by it.
    if (above < numRegions && alpha != 0.0 && above >= 2)
        noise += surplus[static_cast<std::size_t> (above)] * alpha * a / weights[static_cast<std::size_t> (above)];
    if (below >= 2)
        noise += surplus[static_cast<std::size_t> (below)] * (1.0 - alpha) * a / weights[static_cast<std::size_t> (below)];
    return noise;
}

} // namespace Loris
