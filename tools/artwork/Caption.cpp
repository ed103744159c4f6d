#include "Caption.h"

Caption::Caption (const juce::Typeface::Ptr& face, const juce::String& text)
{
    glyphs.addLineOfText (juce::Font (face).withHeight (100.0f), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    bounds = outline.getBounds();
}

void Caption::draw (juce::Graphics& g, juce::Rectangle<float> box, juce::RectanglePlacement placement, juce::Colour colour, int firstGlyph,
                    int count) const
{
    // The transform comes from the whole text, so parts drawn separately stay in line.
    const auto fit = placement.getTransformToFit (bounds, box);
    const int end = count < 0 ? glyphs.getNumGlyphs() : juce::jmin (glyphs.getNumGlyphs(), firstGlyph + count);
    juce::Path part;
    for (int i = firstGlyph; i < end; ++i)
        glyphs.getGlyph (i).createPath (part);

    // An engraved look: a light edge one pixel below the text.
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillPath (part, fit.translated (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (part, fit);
}
