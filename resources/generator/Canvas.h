#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
/**
    A picture being drawn in design units (for the backgrounds: window pixels), mapped to the
    picture's own pixels by one transform, with the soft shadows the panel look is made of.
*/
class Canvas
{
public:
    Canvas (int pixelWidth, int pixelHeight, const juce::AffineTransform& designToPixels);

    /** Drawing context in design units. */
    [[nodiscard]] juce::Graphics& g() noexcept { return graphics; }
    [[nodiscard]] const juce::Image& image() const noexcept { return picture; }

    /** A blurred copy of the shape, moved by offset, under whatever is drawn next. */
    void dropShadow (const juce::Path& shape, juce::Colour colour, float blurRadius, juce::Point<float> offset);

    /** Shade cast inside the shape by its rim, as if the shape were sunk into the surface. */
    void innerShadow (const juce::Path& shape, juce::Colour colour, float blurRadius, juce::Point<float> offset);

private:
    void drawSoftAlpha (const juce::Path& pixelShape, float blurRadius, juce::Colour colour, const juce::Path* clip);

    juce::Image picture;
    juce::AffineTransform toPixels;
    float pixelsPerUnit;
    juce::Graphics graphics;
};

/** Text whose ink is centred on a point (capitals centred vertically), in the framework's default typeface. */
void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height,
                      juce::Colour colour, bool bold = false, float kerning = 0.0f);

/** Text whose ink ends at `right`, capitals centred on centreY. */
void drawRightAlignedText (juce::Graphics& g, const juce::String& text, float right, float centreY, float height,
                           juce::Colour colour);

bool writePng (const juce::Image& image, const juce::File& file);
} // namespace art
