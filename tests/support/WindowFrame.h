#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the framework's window does with a component, without a display. It holds the component
    as its content, collects every region the content invalidates, and paints them as the Linux
    window does at its next frame: the regions scaled to the desktop scale, each cleared, then the
    window painted once through a clip of all of them, into an image of the window that is kept
    between frames.
*/
class WindowFrame
{
public:
    WindowFrame (juce::Component& content, float desktopScale)
        : scale (desktopScale)
    {
        window.setBounds (content.getLocalBounds());
        window.addAndMakeVisible (content);
        window.setVisible (true);
        window.setCachedComponentImage (new Recorder (*this));
        shown = newImage();
        invalidateAll();
    }

    /** As when part of the window is uncovered on the desktop. */
    void expose (juce::Rectangle<int> area) { pending.add (area); }
    void invalidateAll() { expose (window.getLocalBounds()); }

    /** What was invalidated since the last frame, in the content's coordinates. */
    [[nodiscard]] const juce::RectangleList<int>& invalidated() const noexcept { return pending; }

    /** Paints what was invalidated since the last frame. */
    void paintInvalidated()
    {
        juce::RectangleList<int> region;
        for (const auto& area : pending)
            region.add (area * scale);
        pending.clear();

        if (region.isEmpty())
            return;

        for (const auto& area : region)
            shown.clear (area);
        paint (shown, region);
    }

    /** The whole window drawn afresh into a new image, with no clip. */
    [[nodiscard]] juce::Image paintWhole()
    {
        auto image = newImage();
        paint (image, image.getBounds());
        return image;
    }

    /** The window as it was last shown. */
    [[nodiscard]] const juce::Image& image() const noexcept { return shown; }

private:
    // Every invalidation of the window and of anything inside it passes through here.
    struct Recorder final : juce::CachedComponentImage
    {
        explicit Recorder (WindowFrame& f) : frame (f) {}
        void paint (juce::Graphics& g) override { frame.window.paintEntireComponent (g, false); }
        bool invalidateAll() override { frame.invalidateAll(); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { frame.expose (area); return false; }
        void releaseResources() override {}

        WindowFrame& frame;
    };

    juce::Image newImage() const
    {
        return { juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * scale),
                 juce::roundToInt ((float) window.getHeight() * scale), true, juce::SoftwareImageType() };
    }

    void paint (juce::Image& target, const juce::RectangleList<int>& clip)
    {
        juce::LowLevelGraphicsSoftwareRenderer context (target, {}, clip);
        context.addTransform (juce::AffineTransform::scale (scale));
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
    }

    float scale;
    juce::Component window;
    juce::RectangleList<int> pending;
    juce::Image shown;
};
