#pragma once

#include "SpectralPeak.h"

#include <cstddef>
#include <vector>

namespace Loris
{

/** Keeps the loudest peaks of a frame that are above the amplitude floor and at least one
    frequency resolution apart, fading the ones just above the floor. */
class PeakThinner
{
public:
    /** maxPeaks only sizes the internal buffers. */
    PeakThinner (double resolutionHz, double floorDb, double fadeRangeDb, std::size_t maxPeaks);

    /** Splits peaks into kept and rejected ones (each loudest first); peaks before time 0 are dropped. */
    void thin (std::vector<SpectralPeak>& peaks, std::vector<SpectralPeak>& kept, std::vector<SpectralPeak>& rejected);

private:
    bool masked (double frequency) const;
    void keep (SpectralPeak peak, std::vector<SpectralPeak>& kept);

    double resolution;
    double floorAmplitude;
    double fadeAmplitude;
    std::vector<double> keptFrequencies; // ascending
};

} // namespace Loris
