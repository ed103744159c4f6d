#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Draws the editor's pictures: the brushed face with its captions, the knob film strip, the
    button pads and the two LEDs. The same typeface always gives the same pixels. */
class ArtworkPainter
{
public:
    /** One picture and the file name it is embedded under. */
    struct Picture
    {
        juce::String fileName;
        juce::Image image;
    };

    /** Frames in the knob strip and the size of one square frame. */
    static constexpr int knobFrames = 135;
    static constexpr int knobFrameSize = 64;
    /** The pointer's angle at the first and the last frame, clockwise from straight up. */
    static constexpr float firstFrameDegrees = -130.0f;
    static constexpr float lastFrameDegrees = 130.0f;

    /** face draws every caption. */
    explicit ArtworkPainter (juce::Typeface::Ptr face);

    /** All eight pictures. */
    std::vector<Picture> paintAll() const;

    /** The 300 x 300 editor face. */
    juce::Image background() const;
    /** The knob film strip: knobFrames frames stacked from top to bottom. */
    juce::Image knobStrip() const;
    /** A rounded pad of the given size and colour with a drop shadow, raised or pressed. */
    juce::Image pad (int width, int height, juce::Colour colour, bool pressed) const;
    /** The 24 x 24 LED, dark or glowing blue. */
    juce::Image led (bool lit) const;

private:
    void drawPanel (juce::Graphics& g, juce::Rectangle<float> area) const;
    void drawCaptions (juce::Graphics& g) const;
    void drawScale (juce::Graphics& g, float knobX) const;
    void drawLogo (juce::Graphics& g) const;
    juce::Image knobBody() const;

    juce::Typeface::Ptr face;
};
