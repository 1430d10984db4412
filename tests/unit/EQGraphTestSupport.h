/*
 * Shared fixtures for the display tests. They provide a processor with an EQGraphComponent at the
 * editor's 485 x 217 size, parameter access by plain value, and pointer events that carry a press
 * position. Helpers render the display to an image, compare two images and save one. Tests build a
 * Display per case and call the component's handlers directly.
 */
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/EQGraphComponent.h"
#include "processor/ParameterAccess.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"
#include "support/PointerEvent.h"

namespace EQGraphTest
{
inline constexpr int displayWidth = 485;
inline constexpr int displayHeight = 217;
inline constexpr double sampleRate = 48000.0;

/** A processor as a host leaves it after preparing, and a display of the editor's size on it. */
struct Display
{
    explicit Display (bool prepare = true)
    {
        // Sample rate and block size are set before prepareToPlay, as a host does. Skipping both
        // gives the unprepared processor some tests need.
        if (prepare)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, 512);
            processor.prepareToPlay (sampleRate, 512);
        }
        // The graph is built on the processor, which is declared first. Members are destroyed in
        // reverse order, so the graph goes before the processor.
        graph = std::make_unique<EQGraphComponent> (processor);
        graph->setSize (displayWidth, displayHeight);
    }

    // Values are in the parameter's own units, such as Hz or dB, not normalised.
    void set (const juce::String& id, float plainValue) { ParameterAccess::write (processor.apvts, id, plainValue); }
    [[nodiscard]] float get (const juce::String& id) const { return ParameterAccess::read (processor.apvts, id); }

    QUORRELAudioProcessor processor;
    std::unique_ptr<EQGraphComponent> graph;
};

/** Renders a display onto a transparent image of its size. */
inline juce::Image render (EQGraphComponent& graph)
{
    // The last argument clears the image, so any pixel paint leaves untouched stays transparent.
    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    juce::Graphics g (image);
    graph.paint (g);
    return image;
}

/** A pointer event on the display, pressed at pressPosition. */
inline juce::MouseEvent mouseEvent (EQGraphComponent& graph, juce::Point<float> position, juce::Point<float> pressPosition,
                                    juce::ModifierKeys mods = {})
{
    return pointerEvent (graph, position, mods, pressPosition);
}

inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never match; otherwise the first differing pixel returns false.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

inline void saveForInspection (const juce::Image& image, const juce::String& name)
{
    const juce::File file = juce::File (QUORREL_TEST_OUTPUT_DIR).getChildFile (name);
    // FileOutputStream appends to an existing file, so the old image is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // If the file cannot be opened, nothing is written and no error is raised.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace EQGraphTest
