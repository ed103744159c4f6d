#pragma once

#include "loris/PartialList.h"

#include <juce_graphics/juce_graphics.h>

/** A picture of an analysis: time across, frequency up on a log scale with labelled axes, and each
    partial a line whose darkness follows its amplitude (black at the loudest, fading out 60 dB below). */
class AnalysisPlot
{
public:
    static constexpr int width = 1200, height = 700;

    /** Draws the partials under the given title. */
    static juce::Image draw (const Loris::PartialList& partials, const juce::String& title);

    /** The picture as PNG bytes. */
    static juce::MemoryBlock toPng (const juce::Image& image);

private:
    struct Frame;
    static void drawAxes (juce::Graphics& g, const Frame& frame);
    static void drawPartials (juce::Graphics& g, const Frame& frame, const Loris::PartialList& partials);
};
