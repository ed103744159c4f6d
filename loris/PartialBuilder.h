#pragma once

#include "PartialList.h"
#include "SpectralPeak.h"

#include <cstddef>
#include <vector>

namespace Loris
{

/** Links the peaks of successive frames into partials. Only partials extended in the previous
    frame can be extended; a peak that matches none starts a new partial. */
class PartialBuilder
{
public:
    /** maxPeaks only sizes the internal buffers. */
    PartialBuilder (double maxDriftHz, std::size_t maxPeaks);

    /** Adds one frame's peaks (reordered here by increasing frequency). */
    void buildFrame (std::vector<SpectralPeak>& peaks);

    /** Hands over the partials in creation order and starts afresh. */
    PartialList takePartials();

private:
    std::size_t closestEligible (std::size_t cursor, double frequency, std::size_t& next) const;
    bool matches (std::size_t candidate, const std::vector<SpectralPeak>& peaks, std::size_t index) const;
    double endFrequency (std::size_t candidate) const;

    double maxDrift;
    PartialList partials;
    std::vector<Partial*> eligible;
    std::vector<Partial*> extended;
};

} // namespace Loris
