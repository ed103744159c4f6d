/*
 * Steps through a sound frame by frame, turning each spectrum into peaks and linking the peaks
 * into partials. The sizes come from the geometry, and the spectrum object is kept between runs. A
 * run builds its partials in a local list and swaps them into the result only when it completes,
 * so a stopped or failed run leaves the result empty.
 */
#include "Analyzer.h"

#include "AnalysisGeometry.h"
#include "BandwidthAssociator.h"
#include "Exception.h"
#include "KaiserWindow.h"
#include "PartialBuilder.h"
#include "PeakThinner.h"
#include "PhaseCorrection.h"
#include "ReassignedSpectrum.h"
#include "SpectralPeakSelector.h"

namespace Loris
{

namespace
{
constexpr double amplitudeFloorDb = -90.0;
constexpr double fadeRangeDb = 10.0;
constexpr double bandwidthRegionWidthHz = 2000.0;
constexpr double maxFrequencyFixPercent = 0.2;
} // namespace

Analyzer::Analyzer (double resolutionHz, double windowWidthHz) : resolution (resolutionHz), width (windowWidthHz)
{
    // The negated test also catches NaN.
    if (! (resolutionHz > 0.0))
        LORIS_THROW (InvalidArgument, "setFreqResolution: x > 0");
    if (! (windowWidthHz > 0.0))
        LORIS_THROW (InvalidArgument, "setWindowWidth: x > 0");
}

Analyzer::~Analyzer() = default;

bool Analyzer::analyze (const std::vector<double>& samples, double sampleRate, const StopRequest& stopRequested)
{
    result.clear();
    try
    {
        PartialList partials = analyzeFrames (samples, sampleRate, stopRequested);
        // Asked again because frames cut short return an empty list, which looks the same as a
        // sound without partials.
        if (stopRequested && stopRequested())
            return false;
        result.swap (partials);
        return true;
    }
    catch (Exception& error)
    {
        // Only Loris exceptions get the note; the bare throw passes on the same exception object
        // with its type.
        error.append ("analysis failed.");
        throw;
    }
}

ReassignedSpectrum& Analyzer::spectrumFor (const AnalysisGeometry& geometry)
{
    // Length alone decides: the shape follows from a constant sidelobe level, and the transform
    // size from the length.
    if (spectrum == nullptr || spectrum->windowLength() != geometry.windowLength())
    {
        // Frees the old spectrum before the new one is built, so the two never take memory
        // together.
        spectrum.reset();
        spectrum
            = std::make_unique<ReassignedSpectrum> (KaiserWindow (geometry.windowLength(), geometry.windowShape()), geometry.fftSize());
    }
    return *spectrum;
}

PartialList Analyzer::analyzeFrames (const std::vector<double>& samples, double sampleRate, const StopRequest& stopRequested)
{
    // No samples means no partials, which counts as a completed run; the sample rate is not
    // checked then.
    if (samples.empty())
        return {};

    // The sidelobe level follows the amplitude floor, the frequency floor the resolution,
    // and the hop and time-reassignment limit are both the inverse window width.
    const AnalysisGeometry geometry (width, sampleRate, -amplitudeFloorDb);
    ReassignedSpectrum& frameSpectrum = spectrumFor (geometry);
    // A transform of 2048 points gives 513, the limit for the thinner and builder and the space
    // reserved below.
    const std::size_t maxPeaks = geometry.fftSize() / 4 + 1;

    const SpectralPeakSelector selector (sampleRate, geometry.fftSize(), resolution, geometry.maxTimeCorrection());
    PeakThinner thinner (resolution, amplitudeFloorDb, fadeRangeDb, maxPeaks);
    BandwidthAssociator associator (bandwidthRegionWidthHz, sampleRate);
    PartialBuilder builder (0.5 * resolution, maxPeaks);

    std::vector<SpectralPeak> peaks, kept, rejected;
    peaks.reserve (maxPeaks);
    kept.reserve (maxPeaks);
    rejected.reserve (maxPeaks);

    // The geometry guarantees a hop of at least one sample, so the loop advances. With 1000
    // samples and a hop of 220 the centres are 0, 220, 440, 660 and 880.
    for (std::size_t centre = 0; centre < samples.size(); centre += geometry.hopSamples())
    {
        if (stopRequested && stopRequested())
            return {};
        const double frameTime = static_cast<double> (centre) / sampleRate;
        frameSpectrum.transform (samples.data(), samples.size(), centre);
        selector.select (frameSpectrum, frameTime, peaks);
        thinner.thin (peaks, kept, rejected);
        // Must come before buildFrame, since it writes into the kept peaks the bandwidth that
        // stands for the rejected ones.
        associator.associate (kept, rejected);
        builder.buildFrame (kept);
    }

    PartialList partials = builder.takePartials();
    for (auto& partial : partials)
        PhaseCorrection::fixFrequencies (partial, maxFrequencyFixPercent);
    return partials;
}

} // namespace Loris
