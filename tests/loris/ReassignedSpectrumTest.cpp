/*
 * Feeds the reassigned spectrum signals whose answers are known in advance: sinusoids for
 * frequency, amplitude and phase, impulses for time, and silence for the undefined case. Each test
 * builds a fresh spectrum with the same window and calls transform before reading bins, since the
 * readings refer to the last transform.
 */
#include "loris/KaiserWindow.h"
#include "loris/PhaseMath.h"
#include "loris/ReassignedSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
// An odd length gives the window a middle sample, with 247 on either side.
constexpr std::size_t length = 495;
constexpr std::size_t fftSize = 1024;
constexpr std::size_t centre = 2000;

Loris::ReassignedSpectrum makeSpectrum()
{
    return Loris::ReassignedSpectrum (Loris::KaiserWindow (length, 11.977794), fftSize);
}

// The phase is specified at the window's centre, so it can be compared directly with what the
// spectrum reports. Converting n to double first keeps samples before the centre from wrapping as
// unsigned values.
std::vector<double> cosine (double frequency, double amplitude, double phaseAtCentre)
{
    std::vector<double> x (4000);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = amplitude * std::cos (Loris::twoPi * frequency * (static_cast<double> (n) - centre) / rate + phaseAtCentre);
    return x;
}

TEST (ReassignedSpectrum, SinusoidOnABinReadsItsAmplitudePhaseAndFrequency)
{
    auto spectrum = makeSpectrum();
    const std::size_t bin = 40;
    // Bin 40 corresponds to 40 * 44100 / 1024 = 1722.65625 Hz.
    const auto x = cosine (bin * rate / fftSize, 0.3, 1.1);
    spectrum.transform (x.data(), x.size(), centre);
    EXPECT_NEAR (spectrum.magnitude (bin), 0.3, 1e-6);
    // The window derivative is analytic, not the sampled window's, hence the small bias.
    EXPECT_NEAR (spectrum.reassignedBin (bin), static_cast<double> (bin), 1e-4);
    EXPECT_NEAR (spectrum.phase (bin), 1.1, 1e-5);
    EXPECT_NEAR (spectrum.timeCorrection (bin), 0.0, 1e-4);
}

TEST (ReassignedSpectrum, BinsAroundAnOffBinSinusoidReassignToItsFrequency)
{
    auto spectrum = makeSpectrum();
    const double trueBin = 57.3;
    const auto x = cosine (trueBin * rate / fftSize, 0.5, -2.0);
    spectrum.transform (x.data(), x.size(), centre);
    // These bins lie up to 1.7 away from the sinusoid, yet each must point back to 57.3.
    for (std::size_t k = 56; k <= 59; ++k)
        EXPECT_NEAR (spectrum.reassignedBin (k), trueBin, 1e-3) << k;
    EXPECT_LT (spectrum.magnitude (57), 0.5);
    EXPECT_GT (spectrum.magnitude (57), 0.49);
}

TEST (ReassignedSpectrum, ImpulseReassignsToItsOwnTimeAlsoAtTheBufferStart)
{
    auto spectrum = makeSpectrum();
    // Offsets are in samples from the centre and stay within the half window of 247.
    for (long offset : { -120L, 0L, 37L, 200L })
    {
        std::vector<double> x (4000, 0.0);
        x[static_cast<std::size_t> (static_cast<long> (centre) + offset)] = 1.0;
        spectrum.transform (x.data(), x.size(), centre);
        for (std::size_t k : { 5u, 100u, 300u })
            EXPECT_NEAR (spectrum.timeCorrection (k), static_cast<double> (offset), 1e-9) << offset;
    }
    // The buffer is shorter than the window and the centre is its first sample, so much of the
    // window hangs outside the data. The impulse must still read as 3 samples after the centre.
    std::vector<double> start (10, 0.0);
    start[3] = 1.0;
    spectrum.transform (start.data(), start.size(), 0);
    EXPECT_NEAR (spectrum.timeCorrection (10), 3.0, 1e-9);
}

TEST (ReassignedSpectrum, SilenceGivesNoFiniteReassignment)
{
    auto spectrum = makeSpectrum();
    const std::vector<double> x (4000, 0.0);
    spectrum.transform (x.data(), x.size(), centre);
    // Without energy there is no frequency to report, so callers must expect NaN.
    EXPECT_TRUE (std::isnan (spectrum.reassignedBin (10)));
}
} // namespace
