/*
 * Draws partials as lines over time and logarithmic frequency, and encodes pictures as PNG. draw
 * first scans all breakpoints for the ranges to show and stores them in a Frame; drawPartials and
 * drawAxes both map through that Frame, which keeps lines and ticks in agreement. The axes are
 * drawn after the partials and lie over them.
 */
#include "AnalysisPlot.h"

#include <cmath>

namespace
{
constexpr double quietestDecibels = -60.0;
const juce::Colour ink (0xff202020);

// The smallest 1-2-5 step that divides the span into at most ten parts.
double niceStep (double span)
{
    // Begins at the power of ten at or below a tenth of the span, which must be positive for the
    // logarithm. A span of 3 begins at 0.1; steps of 0.1 and 0.2 give 30 and 15 parts, so 0.5 with
    // 6 parts is chosen.
    double step = std::pow (10.0, std::floor (std::log10 (span / 10.0)));
    for (const double factor : { 1.0, 2.0, 5.0, 10.0 })
        if (span / (step * factor) <= 10.0)
            return step * factor;
    return step * 10.0;
}

double loudestAmplitude (const Loris::PartialList& partials)
{
    double loudest = 0.0;
    for (const auto& partial : partials)
        for (const auto& [time, point] : partial)
            loudest = std::max (loudest, point.amplitude());
    return loudest;
}

juce::String frequencyLabel (double hz)
{
    return hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String (hz);
}
} // namespace

// The plotting area and the ranges it shows.
struct AnalysisPlot::Frame
{
    juce::Rectangle<float> area;
    double seconds, lowHz, highHz;

    float x (double time) const { return area.getX() + static_cast<float> (time / seconds) * area.getWidth(); }
    float y (double hz) const
    {
        // Equal ratios take equal distances: between 20 and 2000 Hz, 200 Hz lies halfway up. The
        // frequency must be positive.
        const double position = std::log (hz / lowHz) / std::log (highHz / lowHz);
        return area.getBottom() - static_cast<float> (position) * area.getHeight();
    }
};

juce::Image AnalysisPlot::draw (const Loris::PartialList& partials, const juce::String& title)
{
    double end = 0.0, highest = 0.0;
    // At -60 dB this is a thousandth of the loudest amplitude.
    const double audible = loudestAmplitude (partials) * std::pow (10.0, quietestDecibels / 20.0);
    for (const auto& partial : partials)
        for (const auto& [time, point] : partial)
        {
            // Each breakpoint counts for the length, but only audible ones for the height, so
            // faint high partials do not stretch the frequency axis.
            end = std::max (end, time);
            if (point.amplitude() > audible)
                highest = std::max (highest, point.frequency());
        }

    // An empty list or one that ends at time 0 gets one second, which avoids a division by zero in
    // x. The top leaves a quarter of headroom: a highest frequency of 4000 gives 5000, and none at
    // all gives 1000.
    const Frame frame {
        { 90.0f, 50.0f, width - 120.0f, height - 120.0f }, end > 0.0 ? end : 1.0, 20.0, juce::jlimit (1000.0, 24000.0, highest * 1.25)
    };

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (ink);
    g.setFont (20.0f);
    g.drawText (title, 0, 10, width, 30, juce::Justification::centred);
    drawPartials (g, frame, partials);
    drawAxes (g, frame);
    return image;
}

void AnalysisPlot::drawAxes (juce::Graphics& g, const Frame& frame)
{
    const auto& area = frame.area;
    g.setColour (ink);
    g.drawRect (area, 1.0f);
    g.setFont (14.0f);

    const double timeStep = niceStep (frame.seconds);
    // The small allowance keeps the last tick when repeated addition lands just above the end.
    for (double time = 0.0; time <= frame.seconds + 1e-9; time += timeStep)
    {
        const float x = frame.x (time);
        g.drawLine (x, area.getBottom(), x, area.getBottom() + 5.0f);
        g.drawText (juce::String (time, timeStep < 1.0 ? (timeStep < 0.1 ? 2 : 1) : 0), (int) x - 30, (int) area.getBottom() + 8, 60, 18,
                    juce::Justification::centred);
    }
    g.drawText ("time (s)", area.withTop (area.getBottom() + 30.0f).withHeight (20.0f).toNearestInt(), juce::Justification::centred);

    for (double decade = 10.0; decade < frame.highHz; decade *= 10.0)
        for (const double factor : { 1.0, 2.0, 5.0 })
        {
            // Decades start at 10, below the axis, so 10 itself is skipped and 20 is the first
            // line.
            const double hz = decade * factor;
            if (hz < frame.lowHz || hz > frame.highHz)
                continue;
            const float y = frame.y (hz);
            g.setColour (ink.withAlpha (0.15f));
            g.drawLine (area.getX(), y, area.getRight(), y, 1.0f);
            g.setColour (ink);
            g.drawLine (area.getX() - 5.0f, y, area.getX(), y);
            g.drawText (frequencyLabel (hz), (int) area.getX() - 60, (int) y - 9, 52, 18, juce::Justification::centredRight);
        }

    juce::Graphics::ScopedSaveState rotated (g);
    // Turns a quarter anticlockwise about the centre of the text box, so the label reads upwards.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 20.0f, area.getCentreY()));
    g.drawText ("frequency (Hz)", juce::Rectangle<float> (20.0f - 100.0f, area.getCentreY() - 10.0f, 200.0f, 20.0f).toNearestInt(),
                juce::Justification::centred);
}

void AnalysisPlot::drawPartials (juce::Graphics& g, const Frame& frame, const Loris::PartialList& partials)
{
    const double loudest = loudestAmplitude (partials);
    // Leaves an empty or silent list blank; the decibels below divide by this value.
    if (loudest <= 0.0)
        return;

    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (frame.area.toNearestInt());
    for (const auto& partial : partials)
    {
        const Loris::Breakpoint* previous = nullptr;
        double previousTime = 0.0;
        for (const auto& [time, point] : partial)
        {
            if (previous != nullptr && previous->frequency() > 0.0 && point.frequency() > 0.0)
            {
                const double amplitude = 0.5 * (previous->amplitude() + point.amplitude());
                const double decibels = amplitude > 0.0 ? 20.0 * std::log10 (amplitude / loudest) : quietestDecibels;
                // A mean amplitude of a tenth of the loudest is -20 dB and gives a darkness of 1 -
                // 20 / 60, about 0.67.
                const auto darkness = static_cast<float> (juce::jlimit (0.0, 1.0, 1.0 - decibels / quietestDecibels));
                if (darkness > 0.0f)
                {
                    g.setColour (juce::Colours::black.withAlpha (darkness));
                    g.drawLine (frame.x (previousTime), frame.y (previous->frequency()), frame.x (time), frame.y (point.frequency()), 1.5f);
                }
            }
            // Moves on even after a skipped segment, so a point without a positive frequency
            // leaves a gap instead of being bridged.
            previous = &point;
            previousTime = time;
        }
    }
}

juce::MemoryBlock AnalysisPlot::toPng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
