/*
 * Checks the plugin editor through its window, its knobs, its value bubbles and its display. Each
 * test uses a Fixture that holds a processor and an open editor, except one lifetime test that
 * builds its own. Tests set parameters or the processor's selectedBand, then call the editor's
 * timerCallback so the window picks up the new state, or they drive the display with synthetic
 * mouse events. They then compare parameters, bandQ entries, child bounds, visibility, label text
 * and painted pixels. selectedBand is the shared state behind most expectations: -1 is no
 * selection, 1 to 6 are bands, and 0 and 7 are the low and high cuts. The gain, freq and q knobs
 * edit whichever element is selected, and the background picture also follows the selection.
 */
#include "EditorTestSupport.h"

#include "editor/Layout.h"
#include "engine/SlopeCode.h"
#include "processor/ValueText.h"

#include <cmath>
#include <functional>
#include <map>

using namespace EditorTest;

namespace
{
// Slope code of k stages, from its definition: ((k * 12) - 12) * 9.9 / 60 + 0.1.
float slopeCode (int stages) { return ((float) (stages * 12) - 12.0f) * 9.9f / 60.0f + 0.1f; }

// The display's x of a cut or band handle: plot inset 10 px, plot width 465, log axis 20 Hz..20 kHz.
float handleX (float frequencyHz, float offset)
{
    // The log ratio maps 20 Hz to 0 and 20 kHz to 1 across 465 px. So 20 Hz gives x 10, 20 kHz
    // gives x 475, and 200 Hz gives 10 + 465 * log(10)/log(1000) = 10 + 155 = 165, each plus the
    // offset.
    return 10.0f + 465.0f * std::log (frequencyHz / 20.0f) / std::log (1000.0f) + offset;
}
} // namespace

//==============================================================================
using EditorWindow = Fixture;

TEST_F (EditorWindow, OpensAtHalfThePanelPictureWithHiddenBubblesAndAPulsingOverlay)
{
    // The window is half of the 1388 x 1213 background pictures checked further down, with the odd
    // height 1213 halving to 606.
    EXPECT_EQ (editor->getWidth(), 694);
    EXPECT_EQ (editor->getHeight(), 606);
    EXPECT_FALSE (editor->isResizable());

    // The overlay is placed after the first layout pass, over the whole window.
    ASSERT_NE (editor->glowOverlay, nullptr);
    EXPECT_EQ (editor->glowOverlay->getBounds(), juce::Rectangle<int> (0, 0, 694, 606));
    EXPECT_TRUE (editor->glowOverlay->isPulseActive());
    // Both flags start true, so a false result shows that getInterceptsMouseClicks really
    // overwrote the first flag. Only the component's own flag is checked; the child flag is
    // ignored.
    bool clicks = true, childClicks = true;
    editor->glowOverlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The five bubbles are the display's label and the four knob labels. They are all direct
    // children of the editor, so the bounds checked in later tests are window coordinates.
    for (auto* bubble : { &editor->graphValueLabel, &editor->qValueLabel, &editor->gainValueLabel,
                          &editor->freqValueLabel, &editor->toneValueLabel })
    {
        EXPECT_FALSE (bubble->isVisible());
        EXPECT_EQ (bubble->getParentComponent(), editor.get());
        // The colours are compared as exact ARGB values, so any change of tint or alpha fails this
        // check.
        EXPECT_EQ (bubble->findColour (juce::Label::backgroundColourId), juce::Colour (0xe6696865));
        EXPECT_EQ (bubble->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (bubble->getFont().getHeight(), 18.0f);
        EXPECT_EQ (bubble->getJustificationType(), juce::Justification::centred);
        bubble->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
    }
}

// The panel's straight top edge, read off the painted background, and the top row the glow's
// mask cuts out in the same column: the light stops exactly where the panel starts.
TEST_F (EditorWindow, GlowMaskLinesUpWithThePanelAsOpened)
{
    constexpr int column = 150;   // clear of the rounded corners and the logo

    // The inner scope destroys the Graphics before any pixel is read back. The image starts fully
    // transparent, so only what paint draws is seen.
    juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (window);
        editor->paint (g);
    }
    int panelTop = -1;
    float steepest = 0.0f;
    // Each row from 20 to 49 is compared with the row above it. The row with the largest
    // brightness jump counts as the panel's top edge, and strict > keeps the first row among equal
    // jumps.
    for (int y = 20; y < 50; ++y)
    {
        const auto step = std::abs (window.getPixelAt (column, y).getBrightness() - window.getPixelAt (column, y - 1).getBrightness());
        if (step > steepest)
        {
            steepest = step;
            panelTop = y;
        }
    }

    auto& glow = *editor->glowOverlay;
    // The overlay gets one tick and one full paint before its prepared mask is read, so the mask
    // is read in the state it has after the window has run once.
    glow.timerCallback();
    juce::Image light (juce::Image::ARGB, glow.getWidth(), glow.getHeight(), true);
    {
        juce::Graphics g (light);
        glow.paintEntireComponent (g, false);
    }
    int maskTop = -1;
    // The loop condition stops at the first row whose alpha is 0 in the sampled column. That row
    // is where the mask starts cutting the light away.
    for (int y = 0; y < glow.getPreparedMask().getHeight() && maskTop < 0; ++y)
        if (glow.getPreparedMask().getPixelAt (column, y).getAlpha() == 0)
            maskTop = y;

    // Both checks are needed: the painted edge must sit at the layout constant, and the mask must
    // start on the same row.
    EXPECT_EQ (panelTop, Layout::panel.y);
    EXPECT_EQ (maskTop, panelTop);
}

TEST_F (EditorWindow, LayoutPassPlacesEveryChild)
{
    // Calling resized here makes sure every bound below comes from a layout pass run inside the
    // test, not only from construction.
    editor->resized();

    // Each row names a child and its expected window bounds. SCOPED_TRACE prints the name, so a
    // failure shows which child moved.
    const struct
    {
        const char* name;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    } cases[] {
        { "gain knob", &editor->gainSlider, { 155, 178, 90, 90 } },
        { "freq knob", &editor->freqSlider, { 251, 178, 90, 90 } },
        { "q knob", &editor->qSlider, { 347, 178, 90, 90 } },
        { "tone knob", &editor->toneSlider, { 443, 178, 90, 90 } },
        { "display", &editor->eqGraph, { 108, 288, 485, 217 } },
        { "menu", &editor->presetMenu, { 528, 4, 181, 201 } },
        { "logo", &editor->logoLink, { 330, 30, 33, 85 } },
        { "overlay", editor->glowOverlay.get(), { 0, 0, 694, 606 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.child->getBounds(), c.bounds);
        EXPECT_TRUE (c.child->isVisible());
    }

    // These areas are in the menu's own coordinates. The open area fills the whole 181 x 201
    // component, and the closed area is an 87 x 88 patch inside it.
    EXPECT_EQ (editor->presetMenu.closedArea, juce::Rectangle<int> (76, 3, 87, 88));
    EXPECT_EQ (editor->presetMenu.openArea, juce::Rectangle<int> (0, 0, 181, 201));
    EXPECT_FALSE (editor->presetMenu.showClosedImage);
    // The glow stays the topmost child.
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), editor->glowOverlay.get());
}

TEST_F (EditorWindow, KnobsAreBoundToTheirParametersAndDrawnByTheEditorsLook)
{
    const struct
    {
        juce::Slider* knob;
        const char* name;
        const char* tooltip;
        juce::String parameterID;
        float value;
    } cases[] {
        { &editor->gainSlider, "Gain", "0.0 dB", ParamIDs::gainGlobal, -7.5f },
        { &editor->freqSlider, "Freq", "1.0 kHz", ParamIDs::freqGlobal, 3210.0f },
        { &editor->qSlider, "Q", "Q", ParamIDs::qGlobal, 2.5f },
        { &editor->toneSlider, "Tone", "Neutral", ParamIDs::tone, 0.8f },
    };

    // Each knob is checked for name, tooltip, rotary drag style, no text box and the editor's own
    // look-and-feel, with the look-and-feel compared by address. The knob is then turned, and the
    // bound parameter must read the same value within 1e-4.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.knob->getName(), c.name);
        EXPECT_EQ (c.knob->getTooltip(), c.tooltip);
        EXPECT_EQ (c.knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (c.knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (&c.knob->getLookAndFeel(), &editor->neomorphicLookAndFeel);

        turn (*c.knob, c.value);
        EXPECT_NEAR (get (c.parameterID), c.value, 1e-4f);
    }
}

TEST_F (EditorWindow, TurningToneChangesNothingButTone)
{
    // A non-zero global gain and a selected band give the tone knob something it could disturb.
    // Band 2's gain is recorded after the click, so the baseline includes whatever the selection
    // wrote.
    set (ParamIDs::gainGlobal, 4.0f);
    clickHandle (2);
    const auto band2Gain = get (ParamIDs::band2Gain);

    turn (editor->toneSlider, 0.9);

    EXPECT_NEAR (get (ParamIDs::tone), 0.9f, 1e-6f);
    // Exact equality is used on purpose: turning tone must leave band 2's gain bit-identical and
    // must keep band 2 selected.
    EXPECT_EQ (get (ParamIDs::band2Gain), band2Gain);
    EXPECT_EQ (processor.selectedBand.load(), 2);
}

TEST_F (EditorWindow, ClicksPassThroughBubblesAndOverlayToTheControlsBeneath)
{
    editor->resized();
    // Setting the display's hover fields directly makes the graph label show without moving a real
    // mouse.
    editor->eqGraph.hoverVisible = true;
    editor->eqGraph.hoverText = "381 Hz, 0.0 dB";
    editor->eqGraph.hoverPosition = { 200.0f, 120.0f };
    tickWithKnobsEngaged();
    ASSERT_TRUE (editor->graphValueLabel.isVisible());
    ASSERT_TRUE (editor->gainValueLabel.isVisible());

    // A hit test at a bubble's centre must return the component underneath. The display sits under
    // the graph label, and each knob is found at its own centre even while its bubble is showing.
    EXPECT_EQ (editor->getComponentAt (editor->graphValueLabel.getBounds().getCentre()), &editor->eqGraph);
    EXPECT_EQ (editor->getComponentAt (editor->gainSlider.getBounds().getCentre()), &editor->gainSlider);
    EXPECT_EQ (editor->getComponentAt (editor->toneSlider.getBounds().getCentre()), &editor->toneSlider);
    // The bubble above the Gain knob lies over bare panel: the click lands on the editor itself.
    EXPECT_EQ (editor->getComponentAt (editor->gainValueLabel.getBounds().getCentre()), editor.get());
}

//==============================================================================
using EditorBubbles = Fixture;

TEST_F (EditorBubbles, KnobBubblesReadTheirParameterAndSitCentredAboveTheirKnob)
{
    // Each row holds a parameter value, a member pointer to the bubble that shows it, the centre x
    // of that bubble's knob, and the expected text. The centres are knob left + 45: 155 → 200, 251
    // → 296, 347 → 392 and 443 → 488.
    const struct
    {
        juce::String parameterID;
        float value;
        juce::Label QUORRELAudioProcessorEditor::*bubble;
        int knobCentreX;
        const char* text;
    } cases[] {
        { ParamIDs::qGlobal, 0.707f, &QUORRELAudioProcessorEditor::qValueLabel, 392, "Q: 0.71" },
        { ParamIDs::qGlobal, 12.345f, &QUORRELAudioProcessorEditor::qValueLabel, 392, "Q: 12.35" },
        { ParamIDs::freqGlobal, 999.0f, &QUORRELAudioProcessorEditor::freqValueLabel, 296, "999 Hz" },
        { ParamIDs::freqGlobal, 1000.0f, &QUORRELAudioProcessorEditor::freqValueLabel, 296, "1.0 kHz" },
        { ParamIDs::freqGlobal, 2420.0f, &QUORRELAudioProcessorEditor::freqValueLabel, 296, "2.4 kHz" },
        { ParamIDs::freqGlobal, 20.0f, &QUORRELAudioProcessorEditor::freqValueLabel, 296, "20 Hz" },
        { ParamIDs::gainGlobal, -3.0f, &QUORRELAudioProcessorEditor::gainValueLabel, 200, "-3.0 dB" },
        { ParamIDs::gainGlobal, 30.0f, &QUORRELAudioProcessorEditor::gainValueLabel, 200, "30.0 dB" },
        { ParamIDs::tone, 0.44f, &QUORRELAudioProcessorEditor::toneValueLabel, 488, "darker" },
        { ParamIDs::tone, 0.45f, &QUORRELAudioProcessorEditor::toneValueLabel, 488, "neutral" },
        { ParamIDs::tone, 0.55f, &QUORRELAudioProcessorEditor::toneValueLabel, 488, "neutral" },
        { ParamIDs::tone, 0.56f, &QUORRELAudioProcessorEditor::toneValueLabel, 488, "brighter" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        set (c.parameterID, c.value);
        tickWithKnobsEngaged();

        // The member pointer is applied to the editor object, so one loop checks four different
        // labels.
        const auto& bubble = (*editor).*(c.bubble);
        ASSERT_TRUE (bubble.isVisible());
        EXPECT_EQ (bubble.getText(), c.text);
        const int width = bubbleWidthFor (c.text);
        // x is the knob centre minus half the width, using integer division; y is 138, which is
        // the knob top 178 minus 40; the height is 33. A 60 px Q bubble, for example, would span x
        // 362 to 422.
        EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (c.knobCentreX - width / 2, 138, width, 33));
    }
}

TEST_F (EditorBubbles, ShowOnlyWhileTheirKnobIsEngagedAndGainAndFreqHideDuringAHandleDrag)
{
    // After the engaged tick all four knob bubbles show. This is the baseline that the drag and
    // single-knob steps below narrow down.
    tickWithKnobsEngaged();
    for (auto* bubble : { &editor->qValueLabel, &editor->gainValueLabel, &editor->freqValueLabel, &editor->toneValueLabel })
        EXPECT_TRUE (bubble->isVisible());

    // With dragMoved set, the gain and freq bubbles hide while the q and tone bubbles stay
    // visible.
    editor->eqGraph.dragMoved = true;
    editor->timerCallback();
    EXPECT_TRUE (editor->qValueLabel.isVisible());
    EXPECT_TRUE (editor->toneValueLabel.isVisible());
    EXPECT_FALSE (editor->gainValueLabel.isVisible());
    EXPECT_FALSE (editor->freqValueLabel.isVisible());

    editor->eqGraph.dragMoved = false;
    // When only the freq knob is engaged, only its bubble shows, and the other three hide on the
    // same tick.
    editor->engaged = { &editor->freqSlider };
    editor->timerCallback();
    EXPECT_TRUE (editor->freqValueLabel.isVisible());
    for (auto* bubble : { &editor->qValueLabel, &editor->gainValueLabel, &editor->toneValueLabel })
        EXPECT_FALSE (bubble->isVisible());
}

TEST_F (EditorBubbles, GainBubbleStillShowsWhileTheGainKnobIsDisabled)
{
    // The fixture starts with nothing selected. That state leaves the gain knob disabled, yet its
    // bubble must still show the global gain.
    ASSERT_EQ (processor.selectedBand.load(), -1);
    tickWithKnobsEngaged();

    EXPECT_FALSE (editor->gainSlider.isEnabled());
    EXPECT_TRUE (editor->gainValueLabel.isVisible());
    EXPECT_EQ (editor->gainValueLabel.getText(), "0.0 dB");
}

TEST_F (EditorBubbles, GraphLabelFollowsTheHandleAndStaysInsideTheWindow)
{
    // Window 694 x 606, display at (108, 288); edge margin 7; 40 above, or 37 below the handle.
    const juce::String shortText = "381 Hz, 0.0 dB";
    // Nine repeats make a label wider than the window minus its two 7 px margins (694 - 14 = 680).
    const juce::String wideText = juce::String::repeatedString ("Wide label ", 9);
    const int w = bubbleWidthFor (shortText);
    const int wideW = bubbleWidthFor (wideText);
    // This guard makes sure the "wider than the window" case really is wider, so its expectation
    // tests the clamp.
    ASSERT_GT (wideW, 694 - 14);

    // Hover points are in display coordinates, offset by (108, 288). {100, 50} maps to window
    // (208, 338), and 338 - 40 = 298. The fractional 100.7 and 50.9 are truncated to the same
    // point. x -42 clamps to 7 and x 808 clamps to 694 - w - 7. The wide label also ends at 694 -
    // wideW - 7. y 18 leaves no room above, so the label goes 37 below at 55. y 688 fits neither
    // above nor below and ends at 7.
    const struct
    {
        const char* name;
        juce::String text;
        juce::Point<float> hover;
        juce::Rectangle<int> expected;
    } cases[] {
        { "above the handle", shortText, { 100.0f, 50.0f }, { 208 - w / 2, 298, w, 33 } },
        { "truncates, then centres", shortText, { 100.7f, 50.9f }, { 208 - w / 2, 298, w, 33 } },
        { "left edge", shortText, { -150.0f, 50.0f }, { 7, 298, w, 33 } },
        { "right edge", shortText, { 700.0f, 50.0f }, { 694 - w - 7, 298, w, 33 } },
        { "wider than the window", wideText, { 100.0f, 50.0f }, { 694 - wideW - 7, 298, wideW, 33 } },
        { "no room above: below", shortText, { 100.0f, -270.0f }, { 208 - w / 2, 18 + 37, w, 33 } },
        { "past the bottom: top edge", shortText, { 100.0f, 400.0f }, { 208 - w / 2, 7, w, 33 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->eqGraph.hoverVisible = true;
        editor->eqGraph.hoverText = c.text;
        editor->eqGraph.hoverPosition = c.hover;
        // The tick copies the hover state into the label. Without it, the visibility, text and
        // bounds would stay as the previous case left them.
        editor->timerCallback();

        EXPECT_TRUE (editor->graphValueLabel.isVisible());
        EXPECT_EQ (editor->graphValueLabel.getText(), c.text);
        EXPECT_EQ (editor->graphValueLabel.getBounds(), c.expected);
    }

    // Clearing hoverVisible and ticking must hide the label again.
    editor->eqGraph.hoverVisible = false;
    editor->timerCallback();
    EXPECT_FALSE (editor->graphValueLabel.isVisible());
}

TEST_F (EditorBubbles, EveryHandleOfTheDisplayNeedsNoEdgeCorrection)
{
    // Every handle 0 to 7 is hovered with the longest cut label. Each one must get the plain
    // centred, 40 px-above placement, with no clamping to the window edges.
    editor->resized();
    const int w = bubbleWidthFor ("16.0 kHz (Low-Pass)");

    for (int handle = 0; handle <= 7; ++handle)
    {
        SCOPED_TRACE (handle);
        const auto position = editor->eqGraph.getHandlePosition (handle);
        editor->eqGraph.hoverVisible = true;
        editor->eqGraph.hoverText = "16.0 kHz (Low-Pass)";
        editor->eqGraph.hoverPosition = position;
        editor->timerCallback();

        // The window point is truncated to int, the same truncation that the "truncates, then
        // centres" case above relies on.
        const int px = (int) (108.0f + position.x);
        const int py = (int) (288.0f + position.y);
        EXPECT_EQ (editor->graphValueLabel.getBounds(), juce::Rectangle<int> (px - w / 2, py - 40, w, 33));
    }
}

//==============================================================================
using EditorRefresh = Fixture;

// The steps run in order on shared state. The scale widens only when a gain is strictly beyond +18
// or -18 dB; exactly 18 keeps the normal scale. Band 7's gain never counts.
TEST_F (EditorRefresh, ScaleWidensBeyondEighteenDecibelsOnAnyBandAndNarrowsAtIt)
{
    const struct
    {
        juce::String band;
        float gain;
        bool extended;
    } steps[] {
        { ParamIDs::band3Gain, 17.9f, false },
        { ParamIDs::band3Gain, 18.0f, false },
        { ParamIDs::band3Gain, 18.1f, true },
        { ParamIDs::band3Gain, 18.0f, false },
        { ParamIDs::band6Gain, -18.1f, true },
        { ParamIDs::band6Gain, -18.0f, false },
        { ParamIDs::band1Gain, 30.0f, true },
        { ParamIDs::band1Gain, 0.0f, false },
        { ParamIDs::band7Gain, 30.0f, false },   // the unused seventh band never counts
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.band + " " + juce::String (step.gain));
        set (step.band, step.gain);
        // After each tick, the editor's flag and the display's flag are both checked, so the two
        // cannot drift apart.
        editor->timerCallback();
        EXPECT_EQ (editor->extendedScale, step.extended);
        EXPECT_EQ (editor->eqGraph.extendedScale, step.extended);
    }
}

// The background's lettering and the display's scale follow one rule, whoever moved last.
TEST_F (EditorRefresh, BackgroundAndDisplayAgreeOnTheScaleAfterEveryDrag)
{
    auto& graph = editor->eqGraph;
    // Each call first deselects everything and sets band 3's gain, then drags band 3's handle 12
    // px to the right. Every event is built with the handle position 'at', and the release carries
    // no buttons.
    const auto dragBand3To = [&] (float gainDb)
    {
        // Loaded afresh from its own gain, then dragged sideways: the drag writes that gain.
        processor.selectedBand = -1;
        set (ParamIDs::band3Gain, gainDb);
        const auto at = graph.getHandlePosition (3);
        const auto to = at + juce::Point<float> (12.0f, 0.0f);
        graph.mouseDown (pointerEvent (graph, at, juce::ModifierKeys::leftButtonModifier, at));
        graph.mouseDrag (pointerEvent (graph, to, juce::ModifierKeys::leftButtonModifier, at));
        graph.mouseUp (pointerEvent (graph, to, {}, at));
    };
    // The low cut handle is dragged straight up in a single drag event, the case where a cut drag
    // could disturb the scale that the band gains set.
    const auto dragLowCutUp = [&] (float pixels)
    {
        const auto at = graph.getHandlePosition (0);
        const auto to = at - juce::Point<float> (0.0f, pixels);
        graph.mouseDown (pointerEvent (graph, at, juce::ModifierKeys::leftButtonModifier, at));
        graph.mouseDrag (pointerEvent (graph, to, juce::ModifierKeys::leftButtonModifier, at));
        graph.mouseUp (pointerEvent (graph, to, {}, at));
    };

    const struct
    {
        const char* name;
        std::function<void()> drag;
        bool extended;
    } steps[] {
        { "band to 17.9 dB", [&] { dragBand3To (17.9f); }, false },
        { "band to 18.0 dB", [&] { dragBand3To (18.0f); }, false },
        { "band to 18.1 dB", [&] { dragBand3To (18.1f); }, true },
        { "band to 30 dB", [&] { dragBand3To (30.0f); }, true },
        { "band back to 18.0 dB", [&] { dragBand3To (18.0f); }, false },
        { "band to -18.1 dB", [&] { dragBand3To (-18.1f); }, true },
        { "low cut 120 px up in one event, band at -18.1 dB", [&] { dragLowCutUp (120.0f); }, true },
        { "band to 0 dB", [&] { dragBand3To (0.0f); }, false },
        { "low cut 120 px up in one event", [&] { dragLowCutUp (120.0f); }, false },
        { "low cut 200 px up in one event", [&] { dragLowCutUp (200.0f); }, false },
    };

    const auto expectAgreement = [&] (bool extended)
    {
        EXPECT_EQ (graph.extendedScale, extended);
        EXPECT_EQ (editor->extendedScale, extended);
        // Only selection 0 is treated as a cut here, because the only cut these drags touch is the
        // low cut.
        const bool cut = processor.selectedBand.load() == 0;
        const auto& lettered = extended ? (cut ? editor->extendedCutBackgroundImage : editor->extendedBackgroundImage)
                                        : (cut ? editor->cutBackgroundImage : editor->backgroundImage);
        EXPECT_EQ (&editor->getCurrentBackground(), &lettered);
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // Agreement is checked right after the drag, before any tick, and again after a tick. So
        // the drag itself and the timer must reach the same scale.
        step.drag();
        expectAgreement (step.extended);
        editor->timerCallback();
        expectAgreement (step.extended);
    }
}

TEST_F (EditorRefresh, BackgroundFollowsScaleAndCutSelection)
{
    // Selections 0 and 7 pick the cut pictures; -1, 3 and 6 pick the plain ones. The extended flag
    // chooses between each pair.
    const struct
    {
        int selected;
        bool extended;
        juce::Image QUORRELAudioProcessorEditor::*picture;
    } cases[] {
        { -1, false, &QUORRELAudioProcessorEditor::backgroundImage },
        { 3, false, &QUORRELAudioProcessorEditor::backgroundImage },
        { 0, false, &QUORRELAudioProcessorEditor::cutBackgroundImage },
        { 7, false, &QUORRELAudioProcessorEditor::cutBackgroundImage },
        { -1, true, &QUORRELAudioProcessorEditor::extendedBackgroundImage },
        { 6, true, &QUORRELAudioProcessorEditor::extendedBackgroundImage },
        { 0, true, &QUORRELAudioProcessorEditor::extendedCutBackgroundImage },
        { 7, true, &QUORRELAudioProcessorEditor::extendedCutBackgroundImage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected) + (c.extended ? " extended" : " normal"));
        processor.selectedBand.store (c.selected);
        editor->extendedScale = c.extended;
        EXPECT_EQ (&editor->getCurrentBackground(), &((*editor).*(c.picture)));
    }

    // All four pictures are real and distinct; the painted window shows the chosen one.
    for (auto* picture : { &editor->backgroundImage, &editor->extendedBackgroundImage, &editor->cutBackgroundImage,
                           &editor->extendedCutBackgroundImage })
    {
        // All four pictures must have loaded at full size; an empty image would fail these sizes.
        EXPECT_EQ (picture->getWidth(), 1388);
        EXPECT_EQ (picture->getHeight(), 1213);
    }

    // Sets the selection and the editor's scale flag, then paints only the editor's own paint into
    // a fresh transparent 694 x 606 image, which is returned.
    auto renderWith = [this] (int selected, bool extended)
    {
        processor.selectedBand.store (selected);
        editor->extendedScale = extended;
        juce::Image image (juce::Image::ARGB, 694, 606, true);
        juce::Graphics g (image);
        editor->paint (g);
        return image;
    };

    // Compares every second pixel in both directions, a quarter of the image, and returns at the
    // first mismatch. The two images are assumed to be the same size.
    auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); y += 2)
            for (int x = 0; x < a.getWidth(); x += 2)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    const auto normal = renderWith (-1, false);
    EXPECT_TRUE (differ (normal, renderWith (0, false)));
    EXPECT_TRUE (differ (normal, renderWith (-1, true)));
    // Band 4 selected must paint exactly like no selection, because both pick the plain picture.
    EXPECT_FALSE (differ (normal, renderWith (4, false)));
}

TEST_F (EditorRefresh, GainKnobIsEnabledExactlyWhileABandIsSelected)
{
    const struct
    {
        int selected;
        bool enabled;
    } cases[] { { -1, false }, { 0, false }, { 1, true }, { 3, true }, { 6, true }, { 7, false }, { -1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        processor.selectedBand.store (c.selected);
        editor->timerCallback();
        EXPECT_EQ (editor->gainSlider.isEnabled(), c.enabled);
    }
}

TEST_F (EditorRefresh, KnobsMovedWithoutTellingAnyoneFollowTheirParametersAtTheNextTick)
{
    // The global trio is set first. Each knob is then moved silently, and the next tick must pull
    // gain, freq and q back to their parameters.
    set (ParamIDs::gainGlobal, -2.5f);
    set (ParamIDs::freqGlobal, 420.0f);
    set (ParamIDs::qGlobal, 1.234f);

    const struct
    {
        juce::Slider* knob;
        double elsewhere;
        double target;
    } cases[] {
        { &editor->gainSlider, -2.4, -2.5 },
        { &editor->freqSlider, 421.0, 420.0 },
        { &editor->qSlider, 1.236, 1.234 },
        { &editor->toneSlider, 0.7, 0.7 },   // tone is left to its attachment
    };

    // dontSendNotification moves each knob without writing its parameter. Only the tick can
    // restore them.
    for (const auto& c : cases)
        c.knob->setValue (c.elsewhere, juce::dontSendNotification);

    editor->timerCallback();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob->getName());
        EXPECT_NEAR (c.knob->getValue(), c.target, 1e-4);
    }

    // Tone keeps its knob's silent 0.7 while its parameter stays at 0.5. The tick neither reads
    // nor writes tone.
    EXPECT_NEAR (get (ParamIDs::tone), 0.5f, 1e-6f);
}

// A selected cut plays from "q_global", so that is what the knob shows; the tick writes nothing.
TEST_F (EditorRefresh, QKnobShowsWhatTheSelectedCutPlaysWithoutWritingIt)
{
    set (ParamIDs::qGlobal, 3.3f);
    // The cut's own Q and the knob both hold 8.02, and q_global holds 3.3. After the tick the knob
    // must show 3.3, and both stored values must be unchanged.
    processor.bandQ[7].store (8.02f);
    processor.selectedBand.store (7);
    editor->qSlider.setValue (8.02, juce::dontSendNotification);

    editor->timerCallback();

    EXPECT_NEAR (editor->qSlider.getValue(), 3.3, 1e-5);
    EXPECT_NEAR (get (ParamIDs::qGlobal), 3.3f, 1e-6f);
    EXPECT_NEAR (processor.bandQ[7].load(), 8.02f, 1e-6f);
}

TEST_F (EditorRefresh, SelectionMadeElsewhereWritesNothingAndSkipsTheGlowForThatTick)
{
    editor->timerCallback();   // settles the selection seen so far (none)

    // Park the spot far from the pointer, so a fed tick visibly moves it.
    const auto pointer = editor->getMouseXYRelative();
    // The pointer is scaled by the window size and clamped to 0..1; a pointer at (347, -20), for
    // example, gives (0.5, 0). The parked spot takes the opposite side on each axis, so it is at
    // least 0.4 away from the pointer spot.
    const juce::Point<float> pointerSpot { juce::jlimit (0.0f, 1.0f, (float) pointer.x / 694.0f),
                                           juce::jlimit (0.0f, 1.0f, (float) pointer.y / 606.0f) };
    const juce::Point<float> parked { pointerSpot.x < 0.5f ? 0.9f : 0.1f, pointerSpot.y < 0.5f ? 0.9f : 0.1f };
    editor->glowOverlay->setSpotPosition (parked.x, parked.y);

    // Band 4 now plays from the trio as it stands; the window does not answer with a write.
    set (ParamIDs::qGlobal, 1.25f);
    processor.bandQ[4].store (2.5f);
    processor.selectedBand.store (4);   // as a program would
    // This first tick after an outside selection change must record band 4 as lastSelectedBand and
    // write neither q_global nor bandQ[4]. The glow spot also stays parked.
    editor->timerCallback();

    EXPECT_NEAR (get (ParamIDs::qGlobal), 1.25f, 1e-6f);
    EXPECT_NEAR (processor.bandQ[4].load(), 2.5f, 1e-6f);
    EXPECT_EQ (editor->lastSelectedBand, 4);
    EXPECT_EQ (editor->glowOverlay->getSpotPosition(), parked);

    // The following tick resumes glow tracking and puts the spot exactly at the scaled pointer
    // position.
    editor->timerCallback();
    EXPECT_EQ (editor->glowOverlay->getSpotPosition(), pointerSpot);

    // Nor does selecting a cut.
    processor.selectedBand.store (0);
    // Switching the outside selection to the low cut must not write q_global either, even though a
    // cut would otherwise snap Q.
    editor->timerCallback();
    EXPECT_NEAR (get (ParamIDs::qGlobal), 1.25f, 1e-6f);
    EXPECT_EQ (editor->lastSelectedBand, 0);
}

//==============================================================================
using EditorKnobLogic = Fixture;

TEST_F (EditorKnobLogic, GainAndFreqKnobsCopyIntoTheSelectedElementsOwnParameter)
{
    // Each row gives a selection, a knob, the value turned to, and the element's own parameter
    // with its expected value. The cut rows show the clamping: the low cut ends at 500 Hz, so 800
    // becomes 500, and the high cut starts at 1000 Hz, so 500 becomes 1000.
    const struct
    {
        int selected;
        juce::Slider QUORRELAudioProcessorEditor::*knob;
        float value;
        juce::String ownParameter;   // empty: nothing but the global parameter changes
        float ownExpected;
    } cases[] {
        { 3, &QUORRELAudioProcessorEditor::gainSlider, 6.5f, ParamIDs::band3Gain, 6.5f },
        { 6, &QUORRELAudioProcessorEditor::freqSlider, 7000.0f, ParamIDs::band6Freq, 7000.0f },
        { 0, &QUORRELAudioProcessorEditor::freqSlider, 300.0f, ParamIDs::lowCutFreq, 300.0f },
        { 0, &QUORRELAudioProcessorEditor::freqSlider, 800.0f, ParamIDs::lowCutFreq, 500.0f },   // its range ends at 500
        { 7, &QUORRELAudioProcessorEditor::freqSlider, 5000.0f, ParamIDs::highCutFreq, 5000.0f },
        { 7, &QUORRELAudioProcessorEditor::freqSlider, 500.0f, ParamIDs::highCutFreq, 1000.0f },  // starts at 1000
        { -1, &QUORRELAudioProcessorEditor::gainSlider, -4.0f, {}, 0.0f },
        { 0, &QUORRELAudioProcessorEditor::gainSlider, -5.0f, {}, 0.0f },
        { -1, &QUORRELAudioProcessorEditor::freqSlider, 4321.0f, {}, 0.0f },
    };

    // All 14 per-element parameters are checked: six band gains, six band freqs and the two cut
    // freqs. They are snapshotted before each turn.
    const juce::String ownParameters[] { ParamIDs::band1Gain, ParamIDs::band2Gain, ParamIDs::band3Gain, ParamIDs::band4Gain,
                                         ParamIDs::band5Gain, ParamIDs::band6Gain, ParamIDs::band1Freq, ParamIDs::band2Freq,
                                         ParamIDs::band3Freq, ParamIDs::band4Freq, ParamIDs::band5Freq, ParamIDs::band6Freq,
                                         ParamIDs::lowCutFreq, ParamIDs::highCutFreq };

    for (const auto& c : cases)
    {
        auto& knob = (*editor).*(c.knob);
        SCOPED_TRACE (knob.getName() + " with " + juce::String (c.selected) + " selected");
        processor.selectedBand.store (c.selected);

        std::map<juce::String, float> before;
        for (const auto& id : ownParameters)
            before[id] = get (id);

        turn (knob, c.value);

        // A cut plays "freq_global" inside its own range, so the knob stops where the cut does.
        const bool cutFrequency = &knob == &editor->freqSlider && c.ownParameter.isNotEmpty() && (c.selected == 0 || c.selected == 7);
        const auto globalExpected = cutFrequency ? c.ownExpected : c.value;
        EXPECT_NEAR (get (&knob == &editor->gainSlider ? ParamIDs::gainGlobal : ParamIDs::freqGlobal), globalExpected, 1e-3f);
        EXPECT_NEAR (knob.getValue(), globalExpected, 1e-3);
        // Every parameter except the selected element's own one must keep its value from before
        // the turn.
        for (const auto& id : ownParameters)
        {
            SCOPED_TRACE (id);
            EXPECT_NEAR (get (id), id == c.ownParameter ? c.ownExpected : before[id], 1e-3f);
        }
    }
}

TEST_F (EditorKnobLogic, QKnobSnapsToWholeSlopesWhileACutIsSelected)
{
    // The slope codes for 1 to 6 stages are 0.1, 2.08, 4.06, 6.04, 8.02 and 10.0. The rows show
    // rounding to the nearest code, with an exact midpoint going up: 1.09 lies halfway between 0.1
    // and 2.08 and snaps to 2.08, while 1.089 snaps to 0.1. Values beyond the ends clamp to the
    // first or last code.
    const struct
    {
        int cut;
        double turnedTo;
        float snapped;
    } cases[] {
        { 0, 3.0, 2.08f },
        { 0, 20.0, 10.0f },
        { 7, 0.03, 0.1f },
        { 7, 1.089, 0.1f },
        { 7, 1.09, 2.08f },
        { 0, 3.07, 4.06f },
        { 0, 5.05, 6.04f },
        { 7, 7.03, 8.02f },
        { 7, 9.01, 10.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.turnedTo) + " on cut " + juce::String (c.cut));
        processor.selectedBand.store (c.cut);
        turn (editor->qSlider, 0.5);   // start from somewhere else each time
        turn (editor->qSlider, c.turnedTo);

        EXPECT_NEAR (editor->qSlider.getValue(), c.snapped, 1e-3);
        EXPECT_NEAR (get (ParamIDs::qGlobal), c.snapped, 1e-3f);
        // While a cut is selected, the snapped code reaches the knob, q_global and that cut's
        // bandQ entry.
        EXPECT_NEAR (processor.bandQ[(size_t) c.cut].load(), c.snapped, 1e-3f);
    }
}

namespace
{
// Counts every value change the host would see for one parameter.
struct ChangeCounter final : juce::AudioProcessorParameter::Listener
{
    // The constructor registers the listener and the destructor removes it. A counter scoped
    // inside a loop iteration therefore stops listening before the next iteration.
    explicit ChangeCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ChangeCounter() override { parameter.removeListener (this); }
    // Counts every value change, ignoring the index and new value. Gesture begin and end are not
    // counted.
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
};
} // namespace

TEST_F (EditorKnobLogic, QKnobOnASlopeCodeWritesNothingMore)
{
    for (int stages = 1; stages <= 6; ++stages)
    {
        SCOPED_TRACE (stages);
        // With no selection, 5.5 is written without snapping. The low cut is then selected by
        // storing 0 directly, without a click.
        processor.selectedBand.store (-1);
        turn (editor->qSlider, 5.5);   // off every code, without snapping
        processor.selectedBand.store (0);

        // The counter is created after the setup, so it sees only the next turn.
        ChangeCounter counter (*processor.apvts.getParameter (ParamIDs::qGlobal));
        turn (editor->qSlider, slopeCode (stages));

        EXPECT_EQ (counter.changes, 1);   // the knob's own write, no snapping write
        EXPECT_NEAR (get (ParamIDs::qGlobal), slopeCode (stages), 1e-3f);
        EXPECT_NEAR (processor.bandQ[0].load(), slopeCode (stages), 1e-3f);
    }
}

// Neither no selection nor a band snaps Q. The knob and q_global keep the exact turned value, and
// band 2's own Q picks up 3.5.
TEST_F (EditorKnobLogic, QKnobOnABandOrNothingIsNotSnapped)
{
    const struct
    {
        int selected;
        double q;
    } cases[] { { -1, 3.0 }, { 2, 3.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        processor.selectedBand.store (c.selected);
        turn (editor->qSlider, c.q);
        EXPECT_NEAR (editor->qSlider.getValue(), c.q, 1e-6);
        EXPECT_NEAR (get (ParamIDs::qGlobal), (float) c.q, 1e-6f);
    }

    EXPECT_NEAR (processor.bandQ[2].load(), 3.5f, 1e-6f);
}

// The window never answers a host's write: not into bandQ, not by snapping, not by mirroring.
TEST_F (EditorKnobLogic, HostWritesOfTheTrioLeaveEverythingElseAlone)
{
    // Each row holds a selection, a trio parameter and the value a host writes. Rows cover no
    // selection, bands and both cuts.
    const struct
    {
        int selected;
        const juce::String& id;
        float value;
    } cases[] { { -1, ParamIDs::qGlobal, 1.5f }, { 0, ParamIDs::qGlobal, 3.0f }, { 3, ParamIDs::qGlobal, 2.2f },
                { 7, ParamIDs::qGlobal, 8.5f }, { 6, ParamIDs::gainGlobal, 5.0f }, { 0, ParamIDs::freqGlobal, 900.0f },
                { 7, ParamIDs::freqGlobal, 500.0f }, { 2, ParamIDs::freqGlobal, 300.0f } };

    // Collects the normalised value of every processor parameter, in getParameters order, followed
    // by each bandQ entry.
    const auto snapshot = [this]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        for (auto& q : processor.bandQ)
            values.push_back (q.load());
        return values;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected) + " " + c.id);
        processor.selectedBand.store (c.selected);
        // A tick before the snapshot settles the selection, so the only change left to see is the
        // host's write.
        editor->timerCallback();
        auto expected = snapshot();

        // As host automation would: straight to the parameter, the knob following at once.
        set (c.id, c.value);
        auto* written = processor.apvts.getParameter (c.id);
        // The only expected difference is the written parameter's normalised value. It sits at its
        // parameter index because parameters come first in the snapshot.
        expected[(size_t) written->getParameterIndex()] = written->getValue();
        editor->timerCallback();

        EXPECT_EQ (snapshot(), expected);
    }
}

TEST (EditorLifetime, AClosedEditorNoLongerStoresQGlobal)
{
    // This test builds its own processor without the fixture. The editor is created and destroyed
    // inside the inner scope.
    QUORRELAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    { Editor editor (processor); }

    processor.selectedBand.store (2);
    ParameterAccess::write (processor.apvts, ParamIDs::qGlobal, 4.0f);

    // With band 2 selected after the editor has closed, a q_global write must leave bandQ[2] at
    // 0.707.
    EXPECT_NEAR (processor.bandQ[2].load(), 0.707f, 1e-6f);
}

//==============================================================================
// A selected cut is edited like a selected band: it plays, is drawn and is labelled from the
// global trio, and keeps what it played in its own parameter and slope code once another element
// takes the knobs.
using EditorCutHome = Fixture;

TEST_F (EditorCutHome, LowCutSlopeSetWithTheQKnobIsProcessedDrawnAndLabelledAlike)
{
    // For each stage count, the low cut is selected by a click and enabled so the EQ applies it.
    // Its slope is then set with the Q knob.
    for (int stages = 1; stages <= 6; ++stages)
    {
        SCOPED_TRACE (stages);
        clickHandle (0);   // select the low cut
        ASSERT_EQ (processor.selectedBand.load(), 0);
        set (ParamIDs::lowCutEnabled, 1.0f);

        turn (editor->qSlider, slopeCode (stages));
        editor->engaged = { &editor->qSlider };
        editor->timerCallback();

        // The label reads stages × 12; 3 stages, for example, shows "36 dB/oct".
        EXPECT_EQ (editor->qValueLabel.getText(), juce::String (stages * 12) + " dB/oct");
        processor.updateEQFromParameters();
        EXPECT_TRUE (processor.eq.lowCutEnabled);
        EXPECT_NEAR (processor.eq.lowCutQ, slopeCode (stages), 1e-3f);

        // Selecting band 3 hands the knobs over. The low cut must keep its code in bandQ[0] and
        // still play it.
        clickHandle (3);   // another element takes the knobs
        ASSERT_EQ (processor.selectedBand.load(), 3);
        editor->timerCallback();

        EXPECT_NEAR (processor.bandQ[0].load(), slopeCode (stages), 1e-3f);
        processor.updateEQFromParameters();
        EXPECT_NEAR (processor.eq.lowCutQ, slopeCode (stages), 1e-3f);
    }
}

TEST_F (EditorCutHome, QBubbleNamesTheSlopeTheSelectedCutPlays)
{
    const struct
    {
        float code;
        const char* text;
    } cases[] {
        { 0.1f, "12 dB/oct" }, { 0.707f, "12 dB/oct" }, { 1.5f, "24 dB/oct" }, { 2.08f, "24 dB/oct" },
        { 4.06f, "36 dB/oct" }, { 6.04f, "48 dB/oct" }, { 8.02f, "60 dB/oct" }, { 10.0f, "72 dB/oct" },
    };

    // The Q knob stays engaged for every case, so each tick updates the Q bubble.
    editor->engaged = { &editor->qSlider };

    for (const int cut : { 0, 7 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (cut) + ": " + c.text);
            processor.selectedBand.store (cut);
            set (ParamIDs::qGlobal, c.code);
            // The cut's stored code says otherwise: it is not what plays while the cut is selected.
            processor.bandQ[(size_t) cut].store (c.code < 5.0f ? 13.0f : 0.1f);
            editor->timerCallback();
            EXPECT_EQ (editor->qValueLabel.getText(), c.text);

            processor.updateEQFromParameters();
            const auto playedCode = cut == 0 ? processor.eq.lowCutQ : processor.eq.highCutQ;
            // The played code, decoded by SlopeCode, must give the same dB/oct number as the
            // bubble shows.
            EXPECT_EQ (juce::String (SlopeCode::decibelsPerOctave (playedCode)) + " dB/oct", c.text);
        }
}

TEST_F (EditorCutHome, PressingACutLoadsItsSlopeAndSnappingKeepsItsStageCount)
{
    const struct
    {
        int cut;
        float stored;   // e.g. left by the host's "lowcut_q", or the default
        int stages;
    } cases[] { { 0, 0.707f, 1 }, { 0, 1.5f, 2 }, { 7, 5.0f, 3 }, { 7, 9.5f, 6 }, { 0, 6.04f, 4 } };

    editor->engaged = { &editor->qSlider };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cut) + ": " + juce::String (c.stored));
        clickHandle (2);
        turn (editor->qSlider, 3.3);   // band 2's Q, so the press below really moves the knob
        processor.bandQ[(size_t) c.cut].store (c.stored);

        // Pressing a cut copies its stored Q, snapped to whole stages, into q_global. Its raw
        // bandQ entry stays untouched while the cut is selected.
        clickHandle (c.cut);

        // The stored values snap to the nearest code: 0.707 lies below the 1.09 midpoint and gives
        // 1 stage; 5.0 lies below the 5.05 midpoint and gives 3 stages (4.06); 9.5 lies above the
        // 9.01 midpoint and gives 6 stages (10.0).
        EXPECT_NEAR (get (ParamIDs::qGlobal), slopeCode (c.stages), 1e-3f);
        EXPECT_EQ (processor.bandQ[(size_t) c.cut].load(), c.stored);   // kept until the cut is deselected
        // freq_global takes the cut's own frequency, within 0.5 Hz.
        EXPECT_NEAR (get (ParamIDs::freqGlobal), get (c.cut == 0 ? ParamIDs::lowCutFreq : ParamIDs::highCutFreq), 0.5f);
        editor->timerCallback();
        EXPECT_EQ (editor->qValueLabel.getText(), juce::String (c.stages * 12) + " dB/oct");
        EXPECT_NEAR (processor.bandQ[2].load(), 3.3f, 1e-6f);   // band 2 kept its own Q
    }
}

// Dragging or resetting a selected cut moves the Freq knob with it, so the knob shows what plays
// and its next nudge starts from there.
TEST_F (EditorCutHome, DragAndResetOfACutKeepTheFreqKnobOnWhatItPlays)
{
    const struct
    {
        int cut;
        float pointerHz;
        float playedHz;
        float nudgeHz;
        float resetHz;
    } cases[] {
        { 0, 200.0f, 200.0f, 10.0f, 25.0f },
        { 0, 16000.0f, 500.0f, -10.0f, 25.0f },    // beyond its range it stops at 500 Hz
        { 7, 5000.0f, 5000.0f, 100.0f, 16000.0f },
        { 7, 30.0f, 1000.0f, 100.0f, 16000.0f },   // and the high cut at 1000 Hz
    };

    auto& graph = editor->eqGraph;
    // Pushes the parameters into the EQ and reads back the corner frequency the selected cut
    // plays.
    const auto played = [this] (int cut)
    {
        processor.updateEQFromParameters();
        return cut == 0 ? processor.eq.lowCutFreq : processor.eq.highCutFreq;
    };
    // Returns a reference to the ParamIDs member itself, so no temporary string outlives the call.
    const auto& ownId = [] (int cut) -> const juce::String& { return cut == 0 ? ParamIDs::lowCutFreq : ParamIDs::highCutFreq; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cut) + " to " + juce::String (c.pointerHz));
        // Band 3 is selected first, so the press on the cut's handle is what selects the cut.
        clickHandle (3);
        const auto start = graph.getHandlePosition (c.cut);
        // The end x is the display position of the target frequency, 30 px above the start; 200
        // Hz, for example, maps to x 165.
        const juce::Point<float> end { handleX (c.pointerHz, 0.0f), start.y - 30.0f };
        graph.mouseDown (pointerEvent (graph, start, juce::ModifierKeys::leftButtonModifier, start));
        graph.mouseDrag (pointerEvent (graph, end, juce::ModifierKeys::leftButtonModifier, start));
        graph.mouseUp (pointerEvent (graph, end, {}, start));

        // The tolerance is 0.5 % of the expected frequency. The clamped cases must land at 500 Hz
        // or 1000 Hz.
        EXPECT_NEAR (played (c.cut), c.playedHz, c.playedHz * 0.005f);
        EXPECT_EQ (get (ParamIDs::freqGlobal), played (c.cut));
        EXPECT_EQ (get (ownId (c.cut)), played (c.cut));

        editor->engaged = { &editor->freqSlider };
        editor->timerCallback();
        EXPECT_EQ (editor->freqValueLabel.getText(), ValueText::frequency (played (c.cut)));

        // A nudge of the knob moves on from the dragged corner.
        const auto dragged = played (c.cut);
        // The nudge starts from the knob's current value, so it proves the knob followed the drag.
        // A 10 Hz tolerance allows for rounding.
        turn (editor->freqSlider, editor->freqSlider.getValue() + c.nudgeHz);
        EXPECT_NEAR (played (c.cut), dragged + c.nudgeHz, 10.0f);
        EXPECT_EQ (get (ParamIDs::freqGlobal), played (c.cut));

        // An Alt-click resets the corner, and the knob with it.
        const auto at = graph.getHandlePosition (c.cut);
        // The Alt modifier is carried only on the release. The reset values are 25 Hz for the low
        // cut and 16 kHz for the high cut.
        graph.mouseDown (pointerEvent (graph, at, juce::ModifierKeys::leftButtonModifier, at));
        graph.mouseUp (pointerEvent (graph, at, juce::ModifierKeys::altModifier, at));
        EXPECT_EQ (played (c.cut), c.resetHz);
        EXPECT_EQ (get (ParamIDs::freqGlobal), c.resetHz);
    }
}

TEST_F (EditorCutHome, ProgramsLeaveTheSelectedLowCutsSlopeAlone)
{
    // 4 stages give code 6.04, which is 48 dB/oct.
    processor.bandQ[0] = slopeCode (4);   // 48 dB/oct

    // The low cut is reselected before each program change, so every program is loaded with the
    // cut selected.
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        SCOPED_TRACE (processor.getProgramName (program));
        clickHandle (0);
        ASSERT_EQ (processor.selectedBand.load(), 0);

        processor.setCurrentProgram (program);
        editor->timerCallback();

        EXPECT_EQ (processor.bandQ[0].load(), slopeCode (4));
        processor.updateEQFromParameters();
        EXPECT_EQ (SlopeCode::decibelsPerOctave (processor.eq.lowCutQ), 48);
    }
}

TEST_F (EditorCutHome, HighCutFreqKnobBelowItsRangeIsProcessedAndDrawnAtTheRangeEnd)
{
    clickHandle (7);
    ASSERT_EQ (processor.selectedBand.load(), 7);

    // 500 Hz is below the high cut's range, so the knob, freq_global, the cut's own parameter and
    // the played corner all stop at 1000 Hz.
    turn (editor->freqSlider, 500.0);

    EXPECT_NEAR (editor->freqSlider.getValue(), 1000.0, 1e-3);
    EXPECT_NEAR (get (ParamIDs::freqGlobal), 1000.0f, 1e-3f);
    EXPECT_NEAR (get (ParamIDs::highCutFreq), 1000.0f, 1e-3f);
    processor.updateEQFromParameters();
    EXPECT_NEAR (processor.eq.highCutFreq, 1000.0f, 1e-3f);
    // The high cut's handle x is handleX(1000, 2.0): 10 + 465 × log(50)/log(1000) + 2, about
    // 275.3.
    EXPECT_NEAR (editor->eqGraph.getHandlePosition (7).x, handleX (1000.0f, 2.0f), 1e-3f);
}
