#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUORRELAudioProcessor;

/** Program menu: an invisible caret hotspot that opens a five-row list over the whole window. */
class PresetMenuComponent : public juce::Component
{
public:
    explicit PresetMenuComponent (QUORRELAudioProcessor& processor);

    void setOpen (bool open);
    [[nodiscard]] bool getIsOpen() const noexcept { return isOpen; }
    [[nodiscard]] int getHoverRow() const noexcept { return hoverRow; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** Clickable list rectangle and row highlight rectangles, in the component's coordinates. */
    [[nodiscard]] juce::Rectangle<float> getListRectangle() const noexcept;
    [[nodiscard]] juce::Rectangle<float> getHighlightRectangle (int row) const noexcept;
    [[nodiscard]] juce::Rectangle<float> getOpenPictureRectangle() const noexcept;

    juce::Rectangle<int> closedArea;
    juce::Rectangle<int> openArea;
    juce::Rectangle<int> savedBounds;

private:
    [[nodiscard]] int rowAt (int x, int y) const noexcept;

    QUORRELAudioProcessor& processor;
    juce::Image closedImage;
    juce::Image openImage;
    bool isOpen = false;
    int hoverRow = -1;

public:
    bool showClosedImage = true;
};
