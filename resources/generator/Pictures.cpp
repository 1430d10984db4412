/*
 * Draws the smaller pictures, each on its own Canvas: the glow mask, the two preset menu states,
 * the knob pointer and the orb handles. The menu pictures are drawn in window coordinates through
 * a transform that maps the menu area onto the picture's pixels, so the shared caret button and
 * the list rows can use window-space Layout values directly. The other pictures use an identity
 * transform.
 */
#include "Pictures.h"

#include <cmath>
#include <iterator>
#include "Canvas.h"
#include "Panel.h"
#include "editor/Layout.h"

namespace art
{
namespace
{
// Window position of the menu component, whose pictures are stretched into its areas.
juce::Point<float> menuOrigin()
{
    const auto bounds = Layout::presetMenuBounds (Layout::windowWidth);
    return { (float) bounds.x, (float) bounds.y };
}

// Maps window coordinates to the pixels of a picture that the menu stretches into `area`
// (menu coordinates, plus the open picture's 2-pixel shift), so what is drawn lines up on screen.
juce::AffineTransform windowToStretchedPicture (Layout::Box area, float shiftX, int pixelW, int pixelH)
{
    const auto origin = menuOrigin();
    // Moves the area's top-left window corner, plus the shift, to pixel 0, then scales each axis
    // on its own. For example, an area 121 units wide drawn into 242 pixels gets an x scale of 2.
    return juce::AffineTransform::translation (-(origin.x + (float) area.x + shiftX), -(origin.y + (float) area.y))
        .scaled ((float) pixelW / (float) area.w, (float) pixelH / (float) area.h);
}
} // namespace

juce::Image drawGlowMask()
{
    // Only whether alpha is zero matters to the overlay; a faint gradient keeps it between 50 and 70.
    Canvas canvas (Layout::glowMaskWidth, Layout::glowMaskHeight, {});
    const auto w = (float) Layout::glowMaskWidth, h = (float) Layout::glowMaskHeight;
    auto& g = canvas.g();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 50), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha ((juce::uint8) 70), 0.0f, h, false));
    // Pixels outside the rounded corners stay at zero alpha, since the canvas starts transparent.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, (float) Layout::panelCornerRadius);
    return canvas.image();
}

juce::Image drawClosedMenu()
{
    Canvas canvas (115, 118, windowToStretchedPicture (Layout::presetMenuClosedArea, 0.0f, 115, 118));
    drawCaretButton (canvas);
    return canvas.image();
}

juce::Image drawOpenMenu()
{
    constexpr int pixelW = 242, pixelH = 310;
    constexpr float pictureShift = 2.0f;
    Canvas canvas (pixelW, pixelH, windowToStretchedPicture (Layout::presetMenuOpenArea, pictureShift, pixelW, pixelH));

    // The list's rows in window coordinates: the bands the menu highlights and clicks pick.
    const auto origin = menuOrigin();
    const auto open = Layout::presetMenuOpenArea;
    // Layout gives row positions relative to the open area, so the window offsets of the menu and
    // of the area are added to them.
    const auto rowLeft = origin.x + (float) open.x + Layout::presetHighlightLeft (open.w);
    const auto rowTop = [&] (int row) { return origin.y + (float) open.y + Layout::presetRowTop (open.h, row); };
    constexpr float rowHeight = Layout::presetRowHeight, rowWidth = Layout::presetHighlightWidth;

    // The backing panel reaches 1.5 units past the rows on each side and 2 units above and below
    // the list.
    const juce::Rectangle<float> panel (rowLeft - 1.5f, rowTop (0) - 2.0f, rowWidth + 3.0f, Layout::presetListHeight + 4.0f);
    juce::Path shape;
    shape.addRoundedRectangle (panel, 9.0f);
    canvas.dropShadow (shape, palette::shade.withAlpha (0.6f), 6.0f, { 3.0f, 4.0f });

    auto& g = canvas.g();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf0b7a088), panel.getX(), panel.getY(),
                                             juce::Colour (0xf09d8670), panel.getX(), panel.getBottom(), false));
    g.fillPath (shape);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (shape, juce::PathStrokeType (0.6f));

    const char* labels[] { "High", "Mid-high", "Mid-low", "Low", "Telephone" };
    static_assert (std::size (labels) == Layout::presetRows);
    for (int row = 0; row < Layout::presetRows; ++row)
    {
        const auto top = rowTop (row);
        // A separator sits 1 unit above every row except the first, inset 12 units at each end.
        if (row > 0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.fillRect (juce::Rectangle<float> (rowLeft + 12.0f, top - 1.0f, rowWidth - 24.0f, 0.6f));
        }
        drawCentredText (g, labels[row], { rowLeft + rowWidth * 0.5f, top + rowHeight * 0.5f }, 13.0f, juce::Colours::white, false, 0.04f);
    }
    return canvas.image();
}

juce::Image drawKnobPointer()
{
    constexpr int size = 111;
    Canvas canvas (size, size, {});
    const juce::Point<float> centre (size * 0.5f, size * 0.5f);
    // An angle of 221 degrees clockwise from straight up, using (sin, -cos) in y-down pixels,
    // points the line down and to the left. The line runs from 17 to 34 pixels out from the
    // centre.
    const auto angle = juce::degreesToRadians (221.0f);
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    const auto inner = centre + direction * 17.0f;
    const auto outer = centre + direction * 34.0f;

    juce::Path line;
    line.startNewSubPath (inner);
    line.lineTo (outer);
    juce::Path stroke;
    // The stroke is turned into an outline path so the shadow and the gradient fill share the same
    // round-capped shape.
    juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, line);

    // With no offset, the shadow forms a soft dark halo around the line.
    canvas.dropShadow (stroke, juce::Colour (0xff3a3029).withAlpha (0.8f), 1.2f, {});
    auto& g = canvas.g();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff8f6f3), inner, juce::Colour (0xff8f8a85), outer, false));
    g.fillPath (stroke);
    return canvas.image();
}

juce::Image drawOrb (juce::Colour tint)
{
    Canvas canvas (71, 64, {});
    const juce::Rectangle<float> orb (8.0f, 3.0f, 42.0f, 42.0f);
    juce::Path shape;
    shape.addEllipse (orb);
    canvas.dropShadow (shape, juce::Colour (0xff2b2119).withAlpha (0.5f), 3.5f, { 4.0f, 5.0f });

    auto& g = canvas.g();
    const auto centre = orb.getCentre();
    // A radial gradient centred up and left of the orb's middle: the brightened tint sits there,
    // the plain tint at 45% of the way out, and the darkened tint about 42 pixels away toward the
    // lower right.
    juce::ColourGradient body (tint.brighter (0.45f), centre.translated (-8.0f, -9.0f), tint.darker (0.35f), centre.translated (21.0f, 21.0f), true);
    body.addColour (0.45, tint);
    g.setGradientFill (body);
    g.fillPath (shape);

    g.setColour (tint.darker (0.6f).withAlpha (0.7f));
    g.strokePath (shape, juce::PathStrokeType (1.2f));

    // Specular highlight.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.55f), centre.translated (-7.0f, -10.0f),
                                             juce::Colours::white.withAlpha (0.0f), centre.translated (-7.0f, 0.0f), true));
    // A 20 by 12 ellipse set up and left of centre, whose white fades to clear 10 pixels from its
    // brightest point.
    g.fillEllipse (juce::Rectangle<float> (20.0f, 12.0f).withCentre (centre.translated (-6.0f, -10.0f)));
    return canvas.image();
}
} // namespace art
