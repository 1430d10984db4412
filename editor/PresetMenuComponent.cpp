#include "editor/PresetMenuComponent.h"

#include "BinaryData.h"
#include "processor/PluginProcessor.h"

namespace
{
// The list picture's rows as they are clicked and as they are highlighted do not line up
// exactly; each geometry is kept as the picture needs it.
constexpr int numRows = 5;
constexpr float listWidth = 112.5f;
constexpr float listHeight = 157.5f;
constexpr float rowHeight = 31.5f;
constexpr float highlightWidth = 116.5f;
constexpr float highlightHeight = 28.5f;
constexpr float highlightCornerSize = 8.0f;
const juce::Colour highlightColour { 0x595a3c28 };

// Extra drop of each highlight below its nominal row step.
constexpr float highlightDrop (int row) noexcept { return row == 0 ? 0.0f : (row == numRows - 1 ? 3.0f : 2.0f); }
} // namespace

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
    hoverRow = -1;

    if (auto* parent = getParentComponent())
    {
        if (open)
        {
            savedBounds = getBounds();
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
    const auto left = ((float) openArea.getWidth() - listWidth) * 0.5f - 4.5f + (float) (openArea.getX() + savedBounds.getX()) + 1.0f;
    const auto top = (float) (savedBounds.getY() + openArea.getY()) + (((float) openArea.getHeight() - listHeight) * 0.5f - 18.0f);
    return { left, top, listWidth, listHeight };
}

juce::Rectangle<float> PresetMenuComponent::getHighlightRectangle (int row) const noexcept
{
    const auto left = ((float) openArea.getWidth() - highlightWidth) * 0.5f - 5.0f + (float) (openArea.getX() + savedBounds.getX()) + 2.0f;
    const auto top = (float) (savedBounds.getY() + openArea.getY()) + (float) row * highlightHeight + 11.0f + highlightDrop (row);
    return { left, top, highlightWidth, highlightHeight };
}

juce::Rectangle<float> PresetMenuComponent::getOpenPictureRectangle() const noexcept
{
    return { (float) (savedBounds.getX() + 2 + openArea.getX()), (float) (openArea.getY() + savedBounds.getY()),
             (float) openArea.getWidth(), (float) openArea.getHeight() };
}

int PresetMenuComponent::rowAt (int x, int y) const noexcept
{
    const auto list = getListRectangle();
    const auto px = (float) x;
    const auto py = (float) y;

    if (px < list.getX() || py < list.getY() || px >= list.getRight() || py >= list.getBottom())
        return -1;

    return juce::jlimit (0, numRows - 1, (int) ((py - list.getY()) / rowHeight));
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
        if (closedArea.contains (e.x, e.y))
            setOpen (true);

        return;
    }

    if (const auto row = rowAt (e.x, e.y); row >= 0)
        processor.setCurrentProgram (row + 1);   // programs 1..5; "init" is not offered here

    setOpen (false);
}

bool PresetMenuComponent::hitTest (int x, int y)
{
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

    if (hoverRow < 0 || hoverRow >= numRows)
        return;

    const auto area = getHighlightRectangle (hoverRow);
    const bool first = hoverRow == 0;
    const bool last = hoverRow == numRows - 1;

    juce::Path highlight;
    highlight.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   highlightCornerSize, highlightCornerSize,
                                   first, first, last, last);
    g.setColour (highlightColour);
    g.fillPath (highlight);
}
