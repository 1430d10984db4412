/*
 * Paints the window background in layers onto a Canvas scaled from window units: a gradient
 * surround, the raised panel, the logo, the caret button, four knobs, the display well and its
 * scale labels. Shadowed shapes call dropShadow before their fill, since the shadow lies under
 * whatever follows, and call innerShadow, where used, after the fill to shade the rim. All
 * positions and sizes come from Layout.
 */
#include "Panel.h"

#include <cmath>
#include "editor/Layout.h"

namespace art
{
namespace
{
juce::Rectangle<float> toRect (Layout::Box b) { return { (float) b.x, (float) b.y, (float) b.w, (float) b.h }; }

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    return p;
}

float axisX (float hz)
{
    const auto plotLeft = (float) (Layout::display.x + Layout::plotMargin);
    const auto plotWidth = (float) (Layout::display.w - 2 * Layout::plotMargin);
    // Maps 20 Hz to 20 kHz logarithmically across the plot: log(hz / 20) / log(1000) is 0 at 20
    // Hz, 1/3 at 200 Hz, 2/3 at 2 kHz and 1 at 20 kHz.
    return plotLeft + plotWidth * std::log (hz / 20.0f) / std::log (1000.0f);
}

juce::String frequencyText (float hz)
{
    // Below 1000 Hz the label is in whole hertz, such as "500"; from 1000 Hz up it is in kilohertz
    // with a "k", such as "2k" for 2000.
    return hz >= 1000.0f ? juce::String (hz / 1000.0f, 0) + "k" : juce::String ((int) hz);
}

void drawSurround (Canvas& c)
{
    auto& g = c.g();
    const juce::Rectangle<float> window (0.0f, 0.0f, (float) Layout::windowWidth, (float) Layout::windowHeight + 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcdc3b7), 0.0f, 0.0f, juce::Colour (0xffb5a99b), 0.0f, window.getBottom(), false));
    g.fillRect (window);
}

void drawPanel (Canvas& c)
{
    const auto panel = toRect (Layout::panel);
    const auto shape = roundedRect (panel, (float) Layout::panelCornerRadius);

    // The shadows come first, so the panel's fill covers their middle and only their edges show
    // around it.
    c.dropShadow (shape, palette::shade.withAlpha (0.55f), 14.0f, { 7.0f, 9.0f });
    c.dropShadow (shape, juce::Colours::white.withAlpha (0.5f), 10.0f, { -5.0f, -5.0f });

    auto& g = c.g();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff1ebe3), panel.getX(), panel.getY(),
                                             juce::Colour (0xffe2d9cd), panel.getRight(), panel.getBottom(), false));
    g.fillPath (shape);

    // A fine lit rim along the top and left, a shaded one along the bottom and right.
    c.innerShadow (shape, juce::Colours::white.withAlpha (0.8f), 1.5f, { 1.5f, 1.5f });
    c.innerShadow (shape, palette::shade.withAlpha (0.18f), 2.0f, { -1.5f, -1.5f });
}

void drawRaisedDisc (Canvas& c, juce::Point<float> centre, float radius, float depth)
{
    const auto disc = circle (centre, radius);
    // Shadow blur and offset scale with radius times depth. The logo's radius of 16 and depth of
    // 0.8 give 12.8, which means a blur of about 2.8 and an offset of about (1.7, 2.0).
    c.dropShadow (disc, palette::shade.withAlpha (0.45f), 0.22f * radius * depth, { 0.13f * radius * depth, 0.16f * radius * depth });
    c.dropShadow (disc, juce::Colours::white.withAlpha (0.9f), 0.2f * radius * depth, { -0.12f * radius * depth, -0.12f * radius * depth });

    auto& g = c.g();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff5f0ea), centre.translated (-radius, -radius),
                                             juce::Colour (0xffd9cfc3), centre.translated (radius, radius), false));
    g.fillPath (disc);

    // A slightly dished face inside the rim.
    const auto faceRadius = radius * 0.84f;
    // The face's gradient runs dark to light from the upper left, the reverse of the rim's
    // gradient, which is what makes the face look dished.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8cdc0), centre.translated (-faceRadius, -faceRadius),
                                             juce::Colour (0xffe9e1d7), centre.translated (faceRadius, faceRadius), false));
    g.fillPath (circle (centre, faceRadius));

    g.setColour (palette::ink.withAlpha (0.22f));
    g.strokePath (circle (centre, radius), juce::PathStrokeType (0.6f));
}

void drawKnob (Canvas& c, Layout::Box knob, const juce::String& caption)
{
    const juce::Point<float> centre ((float) knob.x + (float) knob.w * 0.5f, (float) knob.y + (float) knob.h * 0.5f);
    const auto radius = (float) Layout::knobDomeRadius;
    drawRaisedDisc (c, centre, radius, 1.0f);

    // Eleven dots over the pointer's travel: 222 degrees clockwise from up to 122 degrees.
    auto& g = c.g();
    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = juce::degreesToRadians (222.0f + 26.0f * (float) i);
        // The two end dots and the middle one (i = 5, at 352 degrees) are drawn larger.
        const auto dotRadius = (i == 0 || i == 10 || i == 5) ? 1.5f : 1.0f;
        // (sin, -cos) measures angles clockwise from straight up in y-down coordinates. Each dot
        // sits 6.5 units outside the dome.
        const auto at = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * (radius + 6.5f);
        g.setColour (palette::ink.withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (dotRadius * 2.0f, dotRadius * 2.0f).withCentre (at));
    }

    drawCentredText (g, caption, { centre.x, (float) Layout::knobCaptionCentreY }, 12.0f, palette::ink, true, 0.06f);
}

void drawWell (Canvas& c)
{
    const auto well = toRect (Layout::display);
    const auto shape = roundedRect (well, 12.0f);

    // The lip: lit below and to the right, shaded above and to the left.
    c.dropShadow (shape, juce::Colours::white.withAlpha (0.9f), 1.5f, { 1.5f, 2.0f });
    c.dropShadow (shape, palette::shade.withAlpha (0.25f), 1.5f, { -1.0f, -1.5f });

    auto& g = c.g();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9c9084), well.getX(), well.getY(),
                                             juce::Colour (0xffaea396), well.getX(), well.getBottom(), false));
    g.fillPath (shape);

    // Faint grid: the lettered frequencies, and the quarters of the plot's height.
    const auto plot = well.reduced ((float) Layout::plotMargin);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // These vertical hairlines are half a unit wide, centred on each labelled frequency's x, and
    // run the full height of the plot.
    for (const auto hz : Layout::frequencyLabelsHz)
        g.fillRect (juce::Rectangle<float> (axisX (hz) - 0.25f, plot.getY(), 0.5f, plot.getHeight()));
    for (const auto quarter : { 0.25f, 0.75f })
        g.fillRect (juce::Rectangle<float> (plot.getX(), plot.getY() + plot.getHeight() * quarter - 0.25f, plot.getWidth(), 0.5f));

    // The inner shadows come after the grid, so the grid is shaded along with the well.
    c.innerShadow (shape, juce::Colour (0xff2e241b).withAlpha (0.55f), 5.0f, { 3.0f, 4.0f });
    c.innerShadow (shape, juce::Colours::white.withAlpha (0.18f), 4.0f, { -2.0f, -3.0f });
}

void drawScales (Canvas& c, bool extendedScale)
{
    auto& g = c.g();
    const auto plot = toRect (Layout::display).reduced ((float) Layout::plotMargin);
    // The range is rounded to whole decibels for the labels: a range of 12 gives "12", "0dB" and
    // "-12" at the plot's top, centre and bottom.
    const auto range = juce::roundToInt (extendedScale ? Layout::extendedGainRangeDb : Layout::normalGainRangeDb);
    const juce::String gainTexts[] { juce::String (range), "0dB", "-" + juce::String (range) };
    const float gainY[] { plot.getY(), plot.getCentreY(), plot.getBottom() };

    for (int i = 0; i < 3; ++i)
        drawRightAlignedText (g, gainTexts[i], (float) Layout::gainLabelRight, gainY[i], 10.5f, palette::ink);

    for (const auto hz : Layout::frequencyLabelsHz)
        drawCentredText (g, frequencyText (hz), { axisX (hz), (float) Layout::frequencyLabelCentreY }, 10.5f, palette::ink);
}

void drawLogo (Canvas& c)
{
    const auto logo = Layout::logoBounds (Layout::windowWidth, Layout::windowHeight);
    const auto centreX = (float) logo.x + (float) logo.w * 0.5f;
    const juce::Point<float> markCentre (centreX, (float) Layout::logoMarkCentreY);
    const auto radius = 16.0f;
    drawRaisedDisc (c, markCentre, radius, 0.8f);

    // The mark: a bell curve inside a ring, with a tail that makes the ring a Q.
    auto& g = c.g();
    juce::Path bell;
    // The curve has 41 points, with t running from -1 to 1 across 0.62 of the radius on each side.
    // It peaks 0.28 radius above the centre at t = 0 and falls to about 0.22 radius below it at
    // the ends, where exp(-6) is near zero.
    for (int i = 0; i <= 40; ++i)
    {
        const auto t = (float) i / 40.0f * 2.0f - 1.0f;
        const juce::Point<float> p (markCentre.x + t * radius * 0.62f,
                                    markCentre.y + radius * 0.22f - radius * 0.5f * std::exp (-t * t * 6.0f));
        if (i == 0)
            bell.startNewSubPath (p);
        else
            bell.lineTo (p);
    }
    g.setColour (palette::ink);
    g.strokePath (bell, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.strokePath (circle (markCentre, radius * 0.78f), juce::PathStrokeType (1.4f));

    juce::Path tail;
    // The tail runs diagonally from 0.64 to 1.2 radii from the centre, so it crosses the ring at
    // 0.78.
    tail.startNewSubPath (markCentre + juce::Point<float> (0.45f, 0.45f) * radius);
    tail.lineTo (markCentre + juce::Point<float> (0.85f, 0.85f) * radius);
    g.strokePath (tail, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    drawCentredText (g, "QUORREL", { centreX, (float) Layout::logoLetteringCentreY }, 15.0f, palette::ink, true, 0.28f);
}

void drawMakerLine (Canvas& c)
{
    const auto panel = toRect (Layout::panel);
    // The maker line is set 22 units above the panel's bottom edge, centred across the panel.
    drawCentredText (c.g(), "VESKAR AUDIO", { panel.getCentreX(), panel.getBottom() - 22.0f }, 8.5f,
                     palette::ink.withAlpha (0.55f), false, 0.35f);
}
} // namespace

void drawCaretButton (Canvas& canvas)
{
    const juce::Point<float> centre ((float) Layout::caretCentreX, (float) Layout::caretCentreY);
    const auto radius = (float) Layout::caretRadius;
    const auto button = circle (centre, radius);

    canvas.dropShadow (button, palette::shade.withAlpha (0.6f), 3.0f, { 2.0f, 3.0f });
    canvas.dropShadow (button, juce::Colours::white.withAlpha (0.8f), 3.0f, { -2.0f, -2.0f });

    auto& g = canvas.g();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5e554d), centre.translated (-radius, -radius),
                                             juce::Colour (0xff39322d), centre.translated (radius, radius), false));
    g.fillPath (button);
    // The white inner shadow, shifted down and right, lights the inside of the upper-left rim.
    canvas.innerShadow (button, juce::Colours::white.withAlpha (0.25f), 1.0f, { 1.0f, 1.0f });

    juce::Path caret;
    // The three points make a V whose tip is 3 units below the centre and whose arms end 5 units
    // to each side and 2 units above it.
    caret.startNewSubPath (centre.translated (-5.0f, -2.0f));
    caret.lineTo (centre.translated (0.0f, 3.0f));
    caret.lineTo (centre.translated (5.0f, -2.0f));
    g.setColour (juce::Colour (0xfff3eee8));
    g.strokePath (caret, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Image drawBackground (BackgroundVariant variant)
{
    // Design units are window units, and the scale maps them onto the larger background pixels.
    Canvas canvas (Layout::backgroundWidth, Layout::backgroundHeight, juce::AffineTransform::scale ((float) Layout::artworkScale));

    // Layers are painted back to front: the surround first, then the panel over it, then
    // everything that sits on the panel.
    drawSurround (canvas);
    drawPanel (canvas);
    drawLogo (canvas);
    drawCaretButton (canvas);

    // Only the third knob's caption differs between variants.
    const juce::String captions[] { "Gain", "Freq", variant.cutSelected ? "Slope" : "Q", "Tone" };
    for (int i = 0; i < 4; ++i)
        drawKnob (canvas, Layout::knobs[i], captions[i]);

    // The well comes after the knobs and its labels come after the well, so the labels are painted
    // over the well's fill.
    drawWell (canvas);
    drawScales (canvas, variant.extendedScale);
    drawMakerLine (canvas);
    return canvas.image();
}
} // namespace art
