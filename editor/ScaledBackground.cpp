/*
 * Draws the background in one of two ways. drawScaling scales the picture at paint time. draw
 * keeps opaque copies already scaled to the window's physical pixels and blits them with a 1/scale
 * transform. The cache is keyed on pixel scale and bounds, and holds one copy per distinct
 * picture.
 */
#include "editor/ScaledBackground.h"

#include <cmath>

void ScaledBackground::drawScaling (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> bounds) const
{
    g.fillAll (fill);

    if (picture.isValid())
        g.drawImage (picture, bounds.toFloat(), juce::RectanglePlacement::fillDestination);
}

void ScaledBackground::draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> bounds)
{
    // On a desktop at scale 2, 400×300 bounds give an 800×600 copy, drawn back at 1/2 scale to
    // fill 400×300.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& scaled = scaledCopyOf (picture, bounds, scale);

    // Placed on whole physical pixels: a plain copy, whatever the clip.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (scaled, juce::AffineTransform::scale (1.0f / scale).translated (bounds.getPosition()));
}

const juce::Image& ScaledBackground::scaledCopyOf (const juce::Image& picture, juce::Rectangle<int> bounds, float scale)
{
    // Every copy depends on both scale and bounds, so any change to either drops them all.
    if (scale != copiesScale || bounds != copiesBounds)
    {
        copies.clear();
        copiesScale = scale;
        copiesBounds = bounds;
    }

    for (const auto& copy : copies)
        if (copy.picture == picture)
            return copy.scaled;

    // The fill makes it opaque, so it is kept without alpha: copied, not blended, when drawn.
    juce::Image scaled (juce::Image::RGB, (int) std::ceil ((float) bounds.getWidth() * scale),
                        (int) std::ceil ((float) bounds.getHeight() * scale), true, juce::SoftwareImageType());
    {
        juce::Graphics g (scaled);
        // The transform maps the top-left of bounds to pixel (0,0) of the copy before scaling, so
        // the copy holds exactly the window area.
        g.addTransform (juce::AffineTransform::translation (bounds.getPosition() * -1).scaled (scale));
        drawScaling (g, picture, bounds);
    }

    copies.push_back ({ picture, scaled });
    return copies.back().scaled;
}
