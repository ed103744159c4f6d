/*
 * Paints a fixed set of pictures from constant coordinates and colours and returns them with their
 * file names. Each picture is a separate image, so none depends on the order of painting. Within a
 * picture the order matters, because later fills lie over earlier ones. Text goes through Caption,
 * which fits it into a box, and the noise of the metal starts from a constant seed, so that a
 * repeated run can be compared pixel by pixel.
 */
#include "ArtworkPainter.h"

#include "Caption.h"

namespace
{
const juce::Colour captionColour (0xffe2e4e6);
const juce::Colour logoGrey (0xff4a4c50);
const juce::Colour cyan (0xff12c8ec);
const juce::Colour panelColour (0xff6e7176);
constexpr juce::int64 brushSeed = 0x5eed;

// Rows of slightly different brightness, each streaked along x by smoothed noise.
void brushMetal (juce::Image& image)
{
    // Starting a local generator from the seed repeats the noise on every call. Adding, removing
    // or reordering nextFloat calls changes the texture from that point on.
    juce::Random random (brushSeed);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // Gives the row a base level between 192 and 200.
        const float row = 196.0f + 8.0f * (random.nextFloat() - 0.5f);
        float streak = 0.0f;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Keeps 92 percent of the last value and mixes in 8 percent of noise within 15 levels
            // either way, so the streak itself stays within 15. With the row's base and the fine
            // grain of 1.5 added below, levels stay between about 175 and 217, well inside the
            // clamp.
            streak = 0.92f * streak + 0.08f * 30.0f * (random.nextFloat() - 0.5f);
            const auto level = (juce::uint8) juce::jlimit (0.0f, 255.0f, row + streak + 3.0f * (random.nextFloat() - 0.5f));
            // Two more levels of blue cool the grey a little; jmin keeps the cast from wrapping
            // above 255.
            pixels.setPixelColour (x, y, juce::Colour (level, level, (juce::uint8) juce::jmin (255, level + 2), (juce::uint8) 255));
        }
    }
}

// Unit vector for an angle clockwise from straight up. Image y grows downwards, hence the minus
// sign: 0 degrees gives (0, -1) and 90 degrees gives (1, 0).
juce::Point<float> pointerDirection (float degrees)
{
    const float radians = juce::degreesToRadians (degrees);
    return { std::sin (radians), -std::cos (radians) };
}

juce::RectanglePlacement leftMiddle()
{
    return juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
}
juce::RectanglePlacement centred()
{
    return juce::RectanglePlacement (juce::RectanglePlacement::centred);
}
juce::RectanglePlacement rightMiddle()
{
    return juce::RectanglePlacement (juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid);
}
} // namespace

ArtworkPainter::ArtworkPainter (juce::Typeface::Ptr typeface) : face (std::move (typeface))
{
}

std::vector<ArtworkPainter::Picture> ArtworkPainter::paintAll() const
{
    const juce::Colour selectGrey (203, 203, 203), panelGrey (155, 155, 155);
    // Both states of a button share size and colour, so swapping the pictures moves the pad
    // without moving its frame.
    return {
        { "background.png", background() },
        { "large_knob.png", knobStrip() },
        { "select_button.png", pad (87, 40, selectGrey, false) },
        { "select_button_down.png", pad (87, 40, selectGrey, true) },
        { "panel_button.png", pad (92, 46, panelGrey, false) },
        { "panel_button_down.png", pad (92, 46, panelGrey, true) },
        { "led_off.png", led (false) },
        { "led_on.png", led (true) },
    };
}

juce::Image ArtworkPainter::background() const
{
    juce::Image image (juce::Image::ARGB, 300, 300, true);
    // Must come first, since it overwrites every pixel of the image.
    brushMetal (image);
    juce::Graphics g (image);
    drawPanel (g, { 20.0f, 20.0f, 260.0f, 54.0f });
    drawPanel (g, { 20.0f, 95.0f, 260.0f, 185.0f });

    // A light well behind the sample's name, which is written in black.
    g.setColour (juce::Colour (0xffc9cdc4));
    g.fillRoundedRectangle ({ 24.0f, 44.0f, 166.0f, 22.0f }, 3.0f);
    g.setColour (juce::Colour (0xff3a3c40));
    // The half-pixel inset centres the one-pixel outline on pixel centres, which keeps its
    // straight edges sharp.
    g.drawRoundedRectangle ({ 24.5f, 44.5f, 165.0f, 21.0f }, 3.0f, 1.0f);

    drawCaptions (g);
    drawLogo (g);
    return image;
}

void ArtworkPainter::drawPanel (juce::Graphics& g, juce::Rectangle<float> area) const
{
    constexpr float corner = 8.0f;
    // Only the lowest pixel row of this white copy stays visible as a light lower edge, because
    // the panel covers the rest.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
    g.setColour (panelColour);
    g.fillRoundedRectangle (area, corner);
    // Darkens the top edge and fades out over 14 pixels, which makes the panel look sunken. Below
    // that the gradient goes on fully transparent.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.22f), 0.0f, area.getY(), juce::Colours::transparentBlack,
                                             0.0f, area.getY() + 14.0f, false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void ArtworkPainter::drawCaptions (juce::Graphics& g) const
{
    const auto caption = [&] (const char* text, juce::Rectangle<float> box, juce::RectanglePlacement placement)
    { Caption (face, text).draw (g, box, placement, captionColour); };
    caption ("Source", { 30.0f, 26.0f, 60.0f, 11.0f }, leftMiddle());
    caption ("Select", { 210.0f, 26.0f, 60.0f, 11.0f }, leftMiddle());
    caption ("Analysis", { 30.0f, 103.0f, 80.0f, 13.0f }, leftMiddle());
    caption ("Pitch", { 73.0f, 123.0f, 37.0f, 12.0f }, centred());
    caption ("Resolution", { 170.0f, 123.0f, 76.0f, 12.0f }, centred());
    caption (">>>", { 137.0f, 145.0f, 26.0f, 8.0f }, centred());
    caption ("Reverse", { 32.0f, 220.0f, 68.0f, 10.0f }, centred());
    caption ("ANALYZE", { 113.0f, 220.0f, 77.0f, 10.0f }, centred());
    // Knob frames starting at 60 and 176 have their centres at 92 and 208, within half a pixel of
    // the middles of the Pitch and Resolution boxes.
    drawScale (g, 60.0f);
    drawScale (g, 176.0f);
}

// The ends and the unit of the frequency scale under a knob whose frame starts at knobX.
void ArtworkPainter::drawScale (juce::Graphics& g, float knobX) const
{
    // The three boxes together span 64 pixels, the width of one knob frame: 0 to 16, 22 to 42 and
    // 44 to 64. The outer labels align outwards, to the frame's edges.
    constexpr float top = 184.0f, height = 9.0f;
    Caption (face, "50").draw (g, { knobX, top, 16.0f, height }, leftMiddle(), captionColour);
    Caption (face, "Hz").draw (g, { knobX + 22.0f, top, 20.0f, height }, centred(), captionColour);
    Caption (face, "10k").draw (g, { knobX + 44.0f, top, 20.0f, height }, rightMiddle(), captionColour);
}

void ArtworkPainter::drawLogo (juce::Graphics& g) const
{
    const Caption logo (face, "Glossolaria");
    const juce::Rectangle<float> box (20.0f, 78.0f, 98.0f, 14.0f);
    // The colour changes by glyph index: with one glyph for each letter, the first four, "Glos",
    // are grey and the rest cyan. Both calls need the same box and placement to line up.
    logo.draw (g, box, leftMiddle(), logoGrey, 0, 4);
    logo.draw (g, box, leftMiddle(), cyan, 4);
}

juce::Image ArtworkPainter::knobBody() const
{
    constexpr float centre = knobFrameSize / 2.0f;
    juce::Image body (juce::Image::ARGB, knobFrameSize, knobFrameSize, true);
    juce::Graphics g (body);

    juce::Path outer;
    outer.addEllipse (centre - 25.0f, centre - 25.0f, 50.0f, 50.0f);
    // The 50-pixel disc leaves 7 pixels of the frame on each side for the shadow, which is drawn
    // first so that the disc hides its middle.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 6, { 1, 3 }).drawForPath (g, outer);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d8d8), centre - 20.0f, centre - 22.0f, juce::Colour (0xff5c5c5c),
                                             centre + 18.0f, centre + 24.0f, false));
    g.fillPath (outer);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.strokePath (outer, juce::PathStrokeType (1.0f));

    // The cap: a shallow dish, lit from the opposite side.
    juce::Path cap;
    cap.addEllipse (centre - 18.0f, centre - 18.0f, 36.0f, 36.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8a8a), centre - 14.0f, centre - 16.0f, juce::Colour (0xffc4c4c4),
                                             centre + 12.0f, centre + 16.0f, false));
    g.fillPath (cap);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (cap, juce::PathStrokeType (1.0f));
    return body;
}

juce::Image ArtworkPainter::knobStrip() const
{
    constexpr float centre = knobFrameSize / 2.0f;
    // Painted once and copied into each frame, since the lighting stays put and only the pointer
    // turns.
    const auto body = knobBody();
    juce::Image strip (juce::Image::ARGB, knobFrameSize, knobFrameSize * knobFrames, true);
    juce::Graphics g (strip);
    // 135 frames have 134 gaps between them, so a step is 260 / 134, about 1.94 degrees. Frame 67
    // is the middle one and points straight up.
    const float step = (lastFrameDegrees - firstFrameDegrees) / (float) (knobFrames - 1);
    for (int frame = 0; frame < knobFrames; ++frame)
    {
        const float top = (float) (frame * knobFrameSize);
        g.drawImageAt (body, 0, (int) top);
        const auto direction = pointerDirection (firstFrameDegrees + step * (float) frame);
        const juce::Point<float> middle (centre, top + centre);
        g.setColour (cyan);
        // The pointer runs from 7 to 22 pixels from the centre, across the cap's rim at 18 and
        // inside the body's at 25, so it stays within its own frame.
        g.drawLine ({ middle + direction * 7.0f, middle + direction * 22.0f }, 3.0f);
    }
    return strip;
}

juce::Image ArtworkPainter::pad (int width, int height, juce::Colour colour, bool pressed) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The margins hold the shadow and the pressed shift. A picture of 87 by 40 gets a pad of 77 by
    // 28 at (5, 4), with 8 pixels free below it, of which pressing uses 2.
    const auto raised = juce::Rectangle<float> ((float) width, (float) height).reduced (5.0f, 4.0f).withTrimmedBottom (4.0f);
    const auto area = pressed ? raised.translated (0.0f, 2.0f) : raised;

    juce::Path outline;
    outline.addRoundedRectangle (area, 5.0f);
    // A smaller, fainter shadow closer to the pad makes it look nearer to the surface when
    // pressed.
    const juce::DropShadow shadow (juce::Colours::black.withAlpha (pressed ? 0.4f : 0.55f), pressed ? 2 : 5,
                                   pressed ? juce::Point<int> (0, 1) : juce::Point<int> (1, 3));
    shadow.drawForPath (g, outline);

    const auto shade = pressed ? colour.darker (0.12f) : colour;
    // The gradient is tied to the pad's own top and bottom, so the shading moves with it.
    g.setGradientFill (
        juce::ColourGradient (shade.brighter (0.12f), 0.0f, area.getY(), shade.darker (0.12f), 0.0f, area.getBottom(), false));
    g.fillPath (outline);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    return image;
}

juce::Image ArtworkPainter::led (bool lit) const
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> glass (4.0f, 4.0f, 16.0f, 16.0f);
    if (lit)
    {
        // The glow fades to nothing 12 pixels from the centre, just at the picture's edge. Both
        // ends have the same red, green and blue, so only the opacity changes. It is drawn before
        // the glass, which covers its middle.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x702a8cff), 12.0f, 12.0f, juce::Colour (0x002a8cff), 12.0f, 0.0f, true));
        g.fillEllipse (0.0f, 0.0f, 24.0f, 24.0f);
    }
    const auto centreColour = lit ? juce::Colour (0xffd2ecff) : juce::Colour (0xff3a4250);
    const auto edgeColour = lit ? juce::Colour (0xff1268ff) : juce::Colour (0xff12161c);
    g.setGradientFill (juce::ColourGradient (centreColour, 11.0f, 11.0f, edgeColour, 12.0f, 20.0f, true));
    g.fillEllipse (glass);
    g.setColour (juce::Colour (0xff101214));
    g.drawEllipse (glass, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.3f));
    // The highlight comes last so that it lies on top of the glass.
    g.fillEllipse (8.0f, 7.0f, 6.0f, 4.0f);
    return image;
}
