/*
 * Draws into an ARGB image through a Graphics context that carries a design-to-pixel transform.
 * Soft shadows fill a shape into a separate single-channel mask in pixel coordinates, blur it with
 * three box passes, then paint a colour through the mask onto the picture. The text helpers place
 * glyphs by their measured ink rather than by font metrics.
 */
#include "Canvas.h"

#include <cmath>
#include <vector>

namespace art
{
namespace
{
// Three box passes approach a Gaussian of the given standard deviation.
void boxBlurLine (juce::uint8* line, int count, int stride, int radius, std::vector<int>& scratch)
{
    // The values are copied out because the line is overwritten in place while the sliding window
    // still needs the unblurred neighbours.
    scratch.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        scratch[(size_t) i] = line[i * stride];

    const int width = 2 * radius + 1;
    int sum = 0;
    // Indices are clamped to the line, so pixels beyond either end count as repeats of the edge
    // pixel.
    for (int i = -radius; i <= radius; ++i)
        sum += scratch[(size_t) juce::jlimit (0, count - 1, i)];

    for (int i = 0; i < count; ++i)
    {
        line[i * stride] = (juce::uint8) ((sum + width / 2) / width);
        // Adds the pixel entering the window and subtracts the one leaving it, so each output
        // costs the same whatever the radius.
        sum += scratch[(size_t) juce::jmin (count - 1, i + radius + 1)] - scratch[(size_t) juce::jmax (0, i - radius)];
    }
}

void blurAlpha (juce::Image& alpha, float sigma)
{
    // Three box passes of width 2r + 1 have a combined variance of r² + r, and solving r² + r =
    // sigma² gives this radius. For example, sigma 4 gives (sqrt(65) - 1) / 2 ≈ 3.53, which rounds
    // to 4.
    const int radius = juce::jmax (1, (int) std::lround ((std::sqrt (4.0f * sigma * sigma + 1.0f) - 1.0f) * 0.5f));
    const juce::Image::BitmapData data (alpha, juce::Image::BitmapData::readWrite);
    std::vector<int> scratch;

    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < data.height; ++y)
            boxBlurLine (data.getLinePointer (y), data.width, data.pixelStride, radius, scratch);
        for (int x = 0; x < data.width; ++x)
            boxBlurLine (data.getPixelPointer (x, 0), data.height, data.lineStride, radius, scratch);
    }
}

juce::Font fontOf (float height, bool bold, float kerning)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain).withExtraKerningFactor (kerning);
}

// Glyphs placed so that their ink sits where asked: horizontally by the text's own ink, vertically
// by the capitals' height, so labels with and without descenders share one line.
juce::GlyphArrangement placedText (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs;
}

juce::Rectangle<float> inkBounds (const juce::GlyphArrangement& glyphs)
{
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

void drawPlacedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float anchorX, float centreY,
                     float inkFractionAtAnchor, juce::Colour colour)
{
    auto glyphs = placedText (text, font);
    const auto ink = inkBounds (glyphs);
    const auto capitals = inkBounds (placedText ("H", font));
    // The ink point at inkFractionAtAnchor of the text's width lands on anchorX: ink starting at x
    // 2 and 40 wide, with fraction 0.5 and anchor 100, moves by 78. The vertical shift depends
    // only on the font's "H", so all texts in one font share a baseline.
    glyphs.moveRangeOfGlyphs (0, -1, anchorX - (ink.getX() + ink.getWidth() * inkFractionAtAnchor), centreY - capitals.getCentreY());
    g.setColour (colour);
    glyphs.draw (g);
}
} // namespace


// pixelsPerUnit is the linear scale: a uniform scale of 2 has determinant 4, giving 2. graphics is
// built on picture, so picture must stay declared before it.
Canvas::Canvas (int pixelWidth, int pixelHeight, const juce::AffineTransform& designToPixels)
    : picture (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType()),
      toPixels (designToPixels),
      pixelsPerUnit (std::sqrt (std::abs (designToPixels.getDeterminant()))),
      graphics (picture)
{
    graphics.addTransform (toPixels);
    graphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

void Canvas::dropShadow (const juce::Path& shape, juce::Colour colour, float blurRadius, juce::Point<float> offset)
{
    juce::Path moved (shape);
    moved.applyTransform (juce::AffineTransform::translation (offset).followedBy (toPixels));
    drawSoftAlpha (moved, blurRadius, colour, nullptr);
}

void Canvas::innerShadow (const juce::Path& shape, juce::Colour colour, float blurRadius, juce::Point<float> offset)
{
    // Everything but the shape, moved and blurred, then seen through the shape only.
    const auto margin = 4.0f * blurRadius + offset.getDistanceFromOrigin() + 4.0f;
    juce::Path outside;
    outside.addRectangle (shape.getBounds().expanded (margin));
    outside.addPath (shape);
    // Even-odd filling of the rectangle plus the shape leaves a hole where the shape is. The
    // margin keeps the rectangle's shifted, blurred outer edge away from that hole.
    outside.setUsingNonZeroWinding (false);
    outside.applyTransform (juce::AffineTransform::translation (offset).followedBy (toPixels));

    juce::Path clip (shape);
    clip.applyTransform (toPixels);
    drawSoftAlpha (outside, blurRadius, colour, &clip);
}

void Canvas::drawSoftAlpha (const juce::Path& pixelShape, float blurRadius, juce::Colour colour, const juce::Path* clip)
{
    juce::Image alpha (juce::Image::SingleChannel, picture.getWidth(), picture.getHeight(), true, juce::SoftwareImageType());
    {
        // This context has no transform, so pixelShape must already be in pixel coordinates.
        juce::Graphics ga (alpha);
        ga.setColour (juce::Colours::white);
        ga.fillPath (pixelShape);
    }
    blurAlpha (alpha, blurRadius * pixelsPerUnit);

    // Without the design transform, the mask lands pixel for pixel and the clip path is read in
    // pixels.
    juce::Graphics pixels (picture);
    if (clip != nullptr)
        pixels.reduceClipRegion (*clip);
    pixels.setColour (colour);
    pixels.drawImageAt (alpha, 0, 0, true);
}

void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height,
                      juce::Colour colour, bool bold, float kerning)
{
    drawPlacedText (g, text, fontOf (height, bold, kerning), centre.x, centre.y, 0.5f, colour);
}

void drawRightAlignedText (juce::Graphics& g, const juce::String& text, float right, float centreY, float height,
                           juce::Colour colour)
{
    drawPlacedText (g, text, fontOf (height, false, 0.0f), right, centreY, 1.0f, colour);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace art
