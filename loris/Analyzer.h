#pragma once

#include "PartialList.h"

#include <functional>
#include <memory>
#include <vector>

namespace Loris
{

class AnalysisGeometry;
class ReassignedSpectrum;

/** Reassigned bandwidth-enhanced analysis of a sampled sound into partials.
    Configured by frequency resolution and window width (Hz); every other setting takes its default. */
class Analyzer
{
public:
    Analyzer (double resolutionHz, double windowWidthHz);
    ~Analyzer();

    Analyzer (const Analyzer&) = delete;
    Analyzer& operator= (const Analyzer&) = delete;

    /** Asked between analysis frames; true ends the analysis early. */
    using StopRequest = std::function<bool()>;

    /** Analyses the samples (silence outside the buffer) at the given rate; replaces partials().
        On failure partials() is left empty and the error is rethrown with "analysis failed." appended.
        Returns false, with partials() empty, when stopRequested asked it to end early. */
    bool analyze (const std::vector<double>& samples, double sampleRate, const StopRequest& stopRequested = {});

    /** The partials of the last analysis, in creation order. */
    PartialList& partials() { return result; }
    const PartialList& partials() const { return result; }

    double freqResolution() const { return resolution; }
    double windowWidth() const { return width; }

private:
    PartialList analyzeFrames (const std::vector<double>& samples, double sampleRate, const StopRequest& stopRequested);
    ReassignedSpectrum& spectrumFor (const AnalysisGeometry& geometry);

    double resolution;
    double width;
    PartialList result;
    std::unique_ptr<ReassignedSpectrum> spectrum; // kept while the window length stays the same
};

} // namespace Loris
