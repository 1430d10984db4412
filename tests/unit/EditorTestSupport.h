#pragma once

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/PluginEditor.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "support/DrivenEditor.h"
#include "support/PointerEvent.h"

namespace EditorTest
{
using Editor = DrivenEditor;

/** A press and release without movement on a component. */
inline void click (juce::Component& target, juce::Point<float> position)
{
    target.mouseDown (pointerEvent (target, position, juce::ModifierKeys::leftButtonModifier, position));
    target.mouseUp (pointerEvent (target, position, {}, position));
}

/** Width a bubble takes for a text: the text in the bubble font, rounded up, plus 9 px each side. */
inline int bubbleWidthFor (const juce::String& text)
{
    return (int) std::ceil (juce::Font (18.0f).getStringWidthFloat (text)) + 18;
}

/** The processor, whose editor is the driven one when a host opens it. */
class HostedProcessor : public QUORRELAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
};

/** A prepared processor (as a host leaves it) with an open, visible editor on it. */
class Fixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;

    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        processor.prepareToPlay (sampleRate, 512);
        editor = std::make_unique<Editor> (processor);
        editor->setVisible (true);
    }

    void TearDown() override { editor.reset(); }

    void set (const juce::String& id, float plainValue) { ParameterAccess::write (processor.apvts, id, plainValue); }
    [[nodiscard]] float get (const juce::String& id) const { return ParameterAccess::read (processor.apvts, id); }

    /** Turns a knob as the user would: one turn (as a double-click or a wheel step makes it),
        the knob notifying its attachment and the editor. */
    static void turn (juce::Slider& knob, double value)
    {
        const juce::Slider::ScopedDragNotification userTurn (knob);
        knob.setValue (value, juce::sendNotificationSync);
    }

    /** Shows every knob bubble and runs one refresh. */
    void tickWithKnobsEngaged()
    {
        editor->engaged = { &editor->gainSlider, &editor->freqSlider, &editor->qSlider, &editor->toneSlider };
        editor->timerCallback();
    }

    /** Opens the editor as a host does: the processor knows it as its active editor. */
    void openEditorAsHost()
    {
        editor.reset();
        editor.reset (static_cast<Editor*> (processor.createEditorIfNeeded()));
        editor->setVisible (true);
    }

    /** A click on a display handle, as the pointer makes it. */
    void clickHandle (int handle) { click (editor->eqGraph, editor->eqGraph.getHandlePosition (handle)); }

    HostedProcessor processor;
    std::unique_ptr<Editor> editor;
};
} // namespace EditorTest
