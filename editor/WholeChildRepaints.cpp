#include "editor/WholeChildRepaints.h"

#include <algorithm>

WholeChildRepaints::WholeChildRepaints (juce::Component& c, std::vector<const juce::Component*> clipIndependentChildren)
    : owner (c), clipIndependent (std::move (clipIndependentChildren))
{
}

bool WholeChildRepaints::isClipIndependent (const juce::Component* child) const
{
    return std::find (clipIndependent.begin(), clipIndependent.end(), child) != clipIndependent.end();
}

bool WholeChildRepaints::invalidate (const juce::Rectangle<int>& area)
{
    if (forwarding)
        return true;

    // A child's bounds may in turn touch another child, so grow until nothing more is touched.
    juce::RectangleList<int> region (area);
    bool widened = false;

    for (bool grew = true; grew;)
    {
        grew = false;

        for (const auto* child : owner.getChildren())
        {
            const auto bounds = child->getBounds();

            if (child->isVisible() && ! isClipIndependent (child) && region.intersectsRectangle (bounds)
                && ! region.containsRectangle (bounds))
            {
                region.add (bounds);
                grew = widened = true;
            }
        }
    }

    if (! widened)
        return true;

    const juce::ScopedValueSetter<bool> passOn (forwarding, true);

    for (const auto& rectangle : region)
        owner.repaint (rectangle);

    return false;
}
