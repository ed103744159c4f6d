#pragma once

#include "SpectralPeak.h"

#include <vector>

namespace Loris
{

/** Turns the energy of a frame's rejected peaks into noise (bandwidth) of its kept peaks,
    shared out over overlapping frequency regions in proportion to the kept amplitudes. */
class BandwidthAssociator
{
public:
    BandwidthAssociator (double regionWidthHz, double sampleRate);

    /** Sets the bandwidth of every kept peak, raising its amplitude by the noise it receives. */
    void associate (std::vector<SpectralPeak>& kept, const std::vector<SpectralPeak>& rejected);

private:
    struct Split
    {
        int below;
        int above;
        double alpha;
    };

    Split split (double frequency) const;
    void distribute (double frequency, double value, std::vector<double>& regions) const;
    double noiseFor (const Breakpoint& bp) const;

    int numRegions;
    double regionRate;
    std::vector<double> weights;
    std::vector<double> surplus;
};

} // namespace Loris
