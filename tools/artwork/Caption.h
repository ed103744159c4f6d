#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws text in the display typeface as filled outlines fitted into a box, so that a caption
    lands on the same pixels whatever the font's metrics. */
class Caption
{
public:
    /** Text in face, ready to be fitted. */
    Caption (const juce::Typeface::Ptr& face, const juce::String& text);

    /** Fills the glyphs from firstGlyph (up to count glyphs, -1 for all) fitted into box, keeping
        their proportions and placed as placement says. */
    void draw (juce::Graphics& g, juce::Rectangle<float> box, juce::RectanglePlacement placement, juce::Colour colour, int firstGlyph = 0,
               int count = -1) const;

private:
    mutable juce::GlyphArrangement glyphs; // its glyph accessor is not const
    juce::Rectangle<float> bounds;
};
