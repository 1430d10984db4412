/*
 * Widens repaints so that no clip edge cuts through a child. Each invalidated area is gathered
 * into a region, and the region is grown over the whole bounds of every child it touches. The
 * region is then sent back to the owner as non-overlapping runs, one set per band of rows. The
 * forwarding flag lets those re-sent repaints through unchanged, and paint empties the region.
 */
#include "editor/WholeChildRepaints.h"

#include <algorithm>

namespace
{
// A region as the maximal horizontal runs of each band of rows in which no rectangle starts or ends.
std::vector<juce::Rectangle<int>> rowBandRuns (const juce::RectangleList<int>& region)
{
    // Example: the rectangles (0,0,10,10) and (5,5,10,10) give edges 0, 5, 10 and 15, and the runs
    // (0,0,10,5), (0,5,15,5) and (5,10,10,5).
    std::vector<int> edges;
    for (const auto& r : region)
    {
        edges.push_back (r.getY());
        edges.push_back (r.getBottom());
    }
    std::sort (edges.begin(), edges.end());
    edges.erase (std::unique (edges.begin(), edges.end()), edges.end());

    std::vector<juce::Rectangle<int>> runs;
    std::vector<juce::Range<int>> spans;

    for (size_t i = 0; i + 1 < edges.size(); ++i)
    {
        const int top = edges[i], bottom = edges[i + 1];

        spans.clear();
        for (const auto& r : region)
            if (r.getY() <= top && r.getBottom() >= bottom)
                spans.emplace_back (r.getX(), r.getRight());
        std::sort (spans.begin(), spans.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });

        for (size_t s = 0; s < spans.size();)
        {
            auto run = spans[s++];
            // The test uses <=, so spans that only touch merge into one run.
            while (s < spans.size() && spans[s].getStart() <= run.getEnd())
                run = run.getUnionWith (spans[s++]);
            runs.emplace_back (run.getStart(), top, run.getLength(), bottom - top);
        }
    }
    return runs;
}
} // namespace

WholeChildRepaints::WholeChildRepaints (juce::Component& c, ClipIndependence clipIndependence)
    : owner (c), isClipIndependent (std::move (clipIndependence))
{
}

void WholeChildRepaints::paint (juce::Graphics& g)
{
    gathered.clear();
    owner.paintEntireComponent (g, false);
}

bool WholeChildRepaints::invalidateAll()
{
    // The whole owner is gathered, and returning true lets the full repaint go on as usual.
    gathered = owner.getLocalBounds();
    return true;
}

bool WholeChildRepaints::invalidate (const juce::Rectangle<int>& area)
{
    // Repaints sent from the loop below arrive here; returning true lets them go on to the window.
    if (forwarding)
        return true;

    gathered.add (area);
    widenOverTouchedChildren();

    const juce::ScopedValueSetter<bool> passOn (forwarding, true);
    for (const auto& run : rowBandRuns (gathered))
        owner.repaint (run);

    // Returning false keeps the original, unwidened area from being repainted by itself; the runs
    // sent above replace it.
    return false;
}

void WholeChildRepaints::widenOverTouchedChildren()
{
    // A child's bounds may in turn touch another child, so widen until nothing more is touched.
    for (bool widened = true; widened;)
    {
        widened = false;

        for (const auto* child : owner.getChildren())
        {
            // Bounds are clipped to the owner so that widening never asks for pixels outside it.
            const auto bounds = child->getBounds().getIntersection (owner.getLocalBounds());

            // Children already inside the region are skipped, so each pass adds only new area and
            // the loop ends.
            if (child->isVisible() && ! isClipIndependent (*child) && gathered.intersectsRectangle (bounds)
                && ! gathered.containsRectangle (bounds))
            {
                gathered.add (bounds);
                widened = true;
            }
        }
    }
}
