#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    Makes every repaint of a component's children cover each child it touches whole, and never
    lets a clip edge fall inside a child. The renderer draws a transformed picture span by span
    of its clip, so a knob's turned pointer or a scaled handle picture comes out slightly
    differently when a clip edge cuts through it; drawn inside one clip rectangle, a child gives
    the pixels it gives when the whole window is drawn.

    Every region invalidated until the next paint is gathered, widened over the whole bounds of each
    child it touches, and passed on as its maximal horizontal runs, row band by row band. However
    the window then merges these rectangles, each of their edges lies on the border of the
    gathered region, which no child straddles. Children that draw the same pixels under any clip
    (plain image copies, or nothing) are left out.

    It sits in the component's cached-image slot, the one place every invalidation of the
    component and its children passes through; it keeps no image and paints the component as usual.
*/
class WholeChildRepaints final : public juce::CachedComponentImage
{
public:
    /** Says whether a child draws the same pixels under any clip at the moment. */
    using ClipIndependence = std::function<bool (const juce::Component& child)>;

    WholeChildRepaints (juce::Component& owner, ClipIndependence isClipIndependent);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    void widenOverTouchedChildren();

    juce::Component& owner;
    ClipIndependence isClipIndependent;
    juce::RectangleList<int> gathered;   // since the last paint
    bool forwarding = false;
};
