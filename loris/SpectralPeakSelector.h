#pragma once

#include "SpectralPeak.h"

#include <cstddef>
#include <vector>

namespace Loris
{

class ReassignedSpectrum;

/** Finds the peaks of a reassigned spectrum: bins where the frequency reassignment turns from
    pointing up to pointing down, above a frequency floor and with an acceptable time reassignment. */
class SpectralPeakSelector
{
public:
    SpectralPeakSelector (double sampleRate, std::size_t fftSize, double frequencyFloorHz, double maxTimeCorrection);

    /** Replaces peaks by those of the spectrum of the frame centred at frameTime (s), in increasing frequency. */
    void select (const ReassignedSpectrum& spectrum, double frameTime, std::vector<SpectralPeak>& peaks) const;

private:
    std::size_t firstCandidate (const ReassignedSpectrum& spectrum, double& previous) const;
    void addPeak (const ReassignedSpectrum& spectrum, std::size_t bin, double frequency, double frameTime,
                  std::vector<SpectralPeak>& peaks) const;

    double binWidth;
    double secondsPerSample;
    double floorHz;
    double floorBins;
    double maxCorrection;
    std::size_t halfSize;
};

} // namespace Loris
