#pragma once

#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The window's fill with a background picture over it, scaled to cover the window and centred.

    Scaling the large picture at every paint is most of a frame's cost. Here each picture is scaled
    once into an image of the window in physical pixels, the same way a paint would scale it, and
    then copied pixel for pixel. A new pixel scale (a HiDPI desktop, a host's zoom) or a new window
    size scales them again, so the copy stays sharp and the pixels stay the same.
*/
class ScaledBackground
{
public:
    explicit ScaledBackground (juce::Colour fillColour) : fill (fillColour) {}

    /** Draws the fill and the picture (when valid) over bounds, from the scaled copy. */
    void draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> bounds);

    /** The straightforward way: the fill, then the picture scaled while it is drawn. */
    void drawScaling (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> bounds) const;

private:
    struct Copy
    {
        juce::Image picture, scaled;
    };

    const juce::Image& scaledCopyOf (const juce::Image& picture, juce::Rectangle<int> bounds, float scale);

    juce::Colour fill;
    std::vector<Copy> copies;   // one per picture shown at the current scale and size
    float copiesScale = 0.0f;
    juce::Rectangle<int> copiesBounds;
};
