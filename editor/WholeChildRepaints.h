#pragma once

#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    Widens every region a component or its children invalidate to the whole bounds of each child
    the region touches, so a child is only ever repainted whole: the renderer's anti-aliased edges
    and transformed pictures come out slightly differently when a clip cuts through them. Children
    that draw the same pixels under any clip (plain image copies) are left as they are.

    It sits in the component's cached-image slot, the one place every invalidation of the component
    and its children passes through. It keeps no image and paints the component as usual.
*/
class WholeChildRepaints final : public juce::CachedComponentImage
{
public:
    WholeChildRepaints (juce::Component& owner, std::vector<const juce::Component*> clipIndependentChildren);

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    [[nodiscard]] bool isClipIndependent (const juce::Component* child) const;

    juce::Component& owner;
    std::vector<const juce::Component*> clipIndependent;
    bool forwarding = false;
};
