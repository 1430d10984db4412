/*
 * Shows the program menu. While closed, only closedArea takes clicks and draws the caret picture;
 * a click there calls setOpen(true), which saves the closed bounds and stretches the component
 * over its whole parent so every click in the window lands here. While open, rows come from
 * Layout's list geometry, shifted by savedBounds and openArea. The hovered row gets a rounded
 * highlight, and any click picks that row's program, or nothing if it is outside the list, then
 * closes the menu and restores savedBounds.
 */
#include "editor/PresetMenuComponent.h"

#include "BinaryData.h"
#include "editor/Layout.h"
#include "processor/PluginProcessor.h"

namespace
{
// Radius of the highlight's rounded corners; paint rounds only the outer corners of the first and
// last rows.
constexpr float highlightCornerSize = 8.0f;
const juce::Colour highlightColour { 0x595a3c28 };
} // namespace

// Both pictures come through ImageCache from the embedded binary data, so several editors share
// the decoded images.
PresetMenuComponent::PresetMenuComponent (QUORRELAudioProcessor& p)
    : processor (p),
      closedImage (juce::ImageCache::getFromMemory (BinaryData::preset_closed_state_carat_png,
                                                    BinaryData::preset_closed_state_carat_pngSize)),
      openImage (juce::ImageCache::getFromMemory (BinaryData::preset_open_state_selections_2_png,
                                                  BinaryData::preset_open_state_selections_2_pngSize))
{
}

void PresetMenuComponent::setOpen (bool open)
{
    isOpen = open;
    // Cleared on both open and close so a row hovered last time is not highlighted before the next
    // mouse move.
    hoverRow = -1;

    if (auto* parent = getParentComponent())
    {
        if (open)
        {
            savedBounds = getBounds();
            // Covering the parent lets hitTest and mouseDown see every click, so a click anywhere
            // outside the list still closes the menu.
            setBounds (0, 0, parent->getWidth(), parent->getHeight());
        }
        else
        {
            setBounds (savedBounds);
        }
    }

    repaint();
}

juce::Rectangle<float> PresetMenuComponent::getListRectangle() const noexcept
{
    // openArea is relative to the closed position, so savedBounds is added back. For example,
    // savedBounds.x = 100 and openArea.x = 10 put the list at presetListLeft(width) + 110 in the
    // full-window component.
    const auto left = Layout::presetListLeft (openArea.getWidth()) + (float) (openArea.getX() + savedBounds.getX());
    const auto top = (float) (savedBounds.getY() + openArea.getY()) + Layout::presetRowTop (openArea.getHeight(), 0);
    return { left, top, Layout::presetListWidth, Layout::presetListHeight };
}

juce::Rectangle<float> PresetMenuComponent::getHighlightRectangle (int row) const noexcept
{
    const auto left = Layout::presetHighlightLeft (openArea.getWidth()) + (float) (openArea.getX() + savedBounds.getX());
    const auto top = (float) (savedBounds.getY() + openArea.getY()) + Layout::presetRowTop (openArea.getHeight(), row);
    return { left, top, Layout::presetHighlightWidth, Layout::presetRowHeight };
}

juce::Rectangle<float> PresetMenuComponent::getOpenPictureRectangle() const noexcept
{
    // This offset adds 2 px on x, which the list and highlight rectangles do not include.
    return { (float) (savedBounds.getX() + 2 + openArea.getX()), (float) (openArea.getY() + savedBounds.getY()),
             (float) openArea.getWidth(), (float) openArea.getHeight() };
}

int PresetMenuComponent::rowAt (int x, int y) const noexcept
{
    const auto list = getListRectangle();
    const auto px = (float) x;
    const auto py = (float) y;

    // The test is half-open: a point on the right or bottom edge is outside the list.
    if (px < list.getX() || py < list.getY() || px >= list.getRight() || py >= list.getBottom())
        return -1;

    // The row is the distance below the list top divided by the row height and truncated. With a
    // row height of 20, a point 45 px down gives row 2; jlimit keeps rounding at the bottom edge
    // inside the last row.
    return juce::jlimit (0, Layout::presetRows - 1, (int) ((py - list.getY()) / Layout::presetRowHeight));
}

void PresetMenuComponent::mouseMove (const juce::MouseEvent& e)
{
    if (! isOpen)
        return;

    hoverRow = rowAt (e.x, e.y);
    repaint();
}

void PresetMenuComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! isOpen)
    {
        // A closed menu only receives clicks inside closedArea (see hitTest), so this check
        // repeats that rule for direct calls.
        if (closedArea.contains (e.x, e.y))
            setOpen (true);

        return;
    }

    if (const auto row = rowAt (e.x, e.y); row >= 0)
    {
        // Programs 1..5; "init" is not offered here. The user's edit: the host records each
        // write, then its program selector follows, told once the program reads back as picked.
        processor.selectProgram (row + 1, QUORRELAudioProcessor::ProgramWrites::asGestures);
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    }

    // The menu closes on every click while open, whether or not a row was picked.
    setOpen (false);
}

bool PresetMenuComponent::hitTest (int x, int y)
{
    // When closed, clicks outside the hotspot fall through to the controls underneath.
    return isOpen || closedArea.contains (x, y);
}

void PresetMenuComponent::paint (juce::Graphics& g)
{
    if (! isOpen)
    {
        if (showClosedImage && closedImage.isValid())
            g.drawImage (closedImage, closedArea.toFloat(), juce::RectanglePlacement::stretchToFit);

        return;
    }

    if (openImage.isValid())
        g.drawImage (openImage, getOpenPictureRectangle(), juce::RectanglePlacement::stretchToFit);

    if (hoverRow < 0 || hoverRow >= Layout::presetRows)
        return;

    const auto area = getHighlightRectangle (hoverRow);
    // The flags round the top corners for the first row and the bottom corners for the last row;
    // middle rows stay square.
    const bool first = hoverRow == 0;
    const bool last = hoverRow == Layout::presetRows - 1;

    juce::Path highlight;
    highlight.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   highlightCornerSize, highlightCornerSize,
                                   first, first, last, last);
    g.setColour (highlightColour);
    g.fillPath (highlight);
}
