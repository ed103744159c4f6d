#pragma once

#include "PartialList.h"

#include <memory>
#include <vector>

namespace Loris
{

/** Reassigned bandwidth-enhanced analysis of a sampled sound into partials.
    Configured by frequency resolution and window width (Hz); every other setting takes its default. */
class Analyzer
{
public:
    Analyzer (double resolutionHz, double windowWidthHz);
    ~Analyzer();

    Analyzer (const Analyzer&) = delete;
    Analyzer& operator= (const Analyzer&) = delete;

    /** Analyses the samples (silence outside the buffer) at the given rate; replaces partials(). */
    void analyze (const std::vector<double>& samples, double sampleRate);

    /** The partials of the last analysis, in creation order. */
    PartialList& partials() { return result; }
    const PartialList& partials() const { return result; }

    double freqResolution() const { return resolution; }
    double windowWidth() const { return width; }

private:
    double resolution;
    double width;
    PartialList result;
};

} // namespace Loris
