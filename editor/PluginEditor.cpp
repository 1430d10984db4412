#include "editor/PluginEditor.h"

#include <cmath>
#include "BinaryData.h"
#include "editor/Layout.h"
#include "editor/WholeChildRepaints.h"
#include "engine/SlopeCode.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

namespace
{
const juce::Colour windowFillColour { Layout::fillColourArgb };
const juce::Colour inkColour { Layout::inkColourArgb };
constexpr float bubbleFontHeight = 18.0f;
constexpr int bubblePadding = 18;
constexpr int labelEdgeMargin = 7;
constexpr int graphLabelDropBelow = 37;   // used when there is no room above the handle
constexpr int refreshPeriodMs = 33;

constexpr auto isBand = QUORRELAudioProcessor::isBandElement;
constexpr auto isCut = QUORRELAudioProcessor::isCutElement;

// The parameters of the gain, freq, q and tone knobs, in that order.
const juce::String* const knobParameterIDs[] { &ParamIDs::gainGlobal, &ParamIDs::freqGlobal, &ParamIDs::qGlobal, &ParamIDs::tone };

juce::Rectangle<int> toRectangle (Layout::Box box) { return { box.x, box.y, box.w, box.h }; }

juce::Image loadPicture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

int bubbleWidth (const juce::String& text)
{
    return (int) std::ceil (juce::Font (bubbleFontHeight).getStringWidthFloat (text)) + bubblePadding;
}

juce::String toneText (float tone)
{
    if (tone < 0.45f)
        return "darker";

    return tone > 0.55f ? "brighter" : "neutral";
}

} // namespace

QUORRELAudioProcessorEditor::QUORRELAudioProcessorEditor (QUORRELAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      eqGraph (processorToEdit),
      presetMenu (processorToEdit),
      logoLink (LogoLinkComponent::productPageUrl()),
      ownValueGestures (processorToEdit.apvts, processorToEdit.owedGestureEnds),
      live (processorToEdit.apvts),
      background (windowFillColour)
{
    backgroundImage = loadPicture (BinaryData::QUORREL_Ui_Change_BG_4_png, BinaryData::QUORREL_Ui_Change_BG_4_pngSize);
    extendedBackgroundImage = loadPicture (BinaryData::QUORREL_Ui_Change_BG_5_extended_png,
                                           BinaryData::QUORREL_Ui_Change_BG_5_extended_pngSize);
    cutBackgroundImage = loadPicture (BinaryData::QUORREL_Ui_Change_BG_4_dbOct_png,
                                      BinaryData::QUORREL_Ui_Change_BG_4_dbOct_pngSize);
    extendedCutBackgroundImage = loadPicture (BinaryData::QUORREL_Ui_Change_BG_5_extended_dbOct_png,
                                              BinaryData::QUORREL_Ui_Change_BG_5_extended_dbOct_pngSize);

    // The panel is drawn at half its picture's size; without a picture the window keeps its
    // nominal width and the fallback height.
    if (backgroundImage.isValid())
        setSize ((int) ((float) backgroundImage.getWidth() * 0.5f), (int) ((float) backgroundImage.getHeight() * 0.5f));
    else
        setSize (Layout::windowWidth, Layout::fallbackWindowHeight);

    setResizable (false, false);
    setOpaque (false);

    configureKnob (gainSlider, "Gain", "0.0 dB", ParamIDs::gainGlobal, gainAttachment);
    configureKnob (freqSlider, "Freq", "1.0 kHz", ParamIDs::freqGlobal, freqAttachment);
    configureKnob (qSlider, "Q", "Q", ParamIDs::qGlobal, qAttachment);
    qSlider.addListener (this);
    gainSlider.addListener (this);
    freqSlider.addListener (this);
    configureKnob (toneSlider, "Tone", "Neutral", ParamIDs::tone, toneAttachment);
    toneSlider.addListener (this);   // only to see its turns start and end

    for (auto* child : std::initializer_list<juce::Component*> { &gainSlider, &freqSlider, &qSlider, &toneSlider,
                                                                 &eqGraph, &presetMenu, &logoLink })
        addAndMakeVisible (child);

    // The background picture already shows the caret; the closed menu only catches the click.
    presetMenu.showClosedImage = false;

    for (auto* bubble : { &graphValueLabel, &qValueLabel, &gainValueLabel, &freqValueLabel, &toneValueLabel })
        configureBubble (*bubble);

    glowMaskImage = loadPicture (BinaryData::QUORREL_glow_mask_png, BinaryData::QUORREL_glow_mask_pngSize);

    // GlowSettings' defaults are this window's glow.
    glowOverlay = std::make_unique<GlowOverlay> (GlowSettings {});
    glowOverlay->setMask (glowMaskImage);
    glowOverlay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*glowOverlay);
    // The window's own bounds: a taller overlay would centre the mask a row below the panel.
    glowOverlay->setBounds (getLocalBounds());
    glowOverlay->toFront (false);
    glowOverlay->triggerPulse();

    setCachedComponentImage (new WholeChildRepaints (*this, [this] (const juce::Component& child)
                                                     { return drawsAlikeUnderAnyClip (child); }));

    startTimer (refreshPeriodMs);
}

QUORRELAudioProcessorEditor::~QUORRELAudioProcessorEditor()
{
    stopTimer();
    // Its judgement reads members that are about to go.
    setCachedComponentImage (nullptr);

    for (auto* knob : { &qSlider, &gainSlider, &freqSlider, &toneSlider })
    {
        knob->removeListener (this);

        // The framework's attachments leave a turn's gesture open when the window closes mid-turn;
        // during a host's restore its end waits with the others this window owes.
        if (const auto& turn = knobTurns[knobIndex (knob)]; turn.active && ! turn.replaced)
        {
            const auto& knobParameter = *knobParameterIDs[knobIndex (knob)];
            ownValueGestures.adopt (knobParameter);
            ownValueGestures.end (knobParameter);
        }
    }

    glowOverlay.reset();

    for (auto* knob : { &gainSlider, &freqSlider, &qSlider, &toneSlider })
        knob->setLookAndFeel (nullptr);
}

void QUORRELAudioProcessorEditor::configureKnob (juce::Slider& knob, const juce::String& name, const juce::String& tooltip,
                                                 const juce::String& parameterID,
                                                 std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel (&neomorphicLookAndFeel);
    knob.setName (name);
    knob.setTooltip (tooltip);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterID, knob);
}

void QUORRELAudioProcessorEditor::configureBubble (juce::Label& bubble)
{
    bubble.setFont (juce::Font (bubbleFontHeight));
    bubble.setColour (juce::Label::textColourId, juce::Colours::white);
    bubble.setColour (juce::Label::backgroundColourId, inkColour.withAlpha (0.9f));
    bubble.setJustificationType (juce::Justification::centred);
    bubble.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bubble);
    bubble.setVisible (false);
    bubble.toFront (false);
}

//==============================================================================
const juce::Image& QUORRELAudioProcessorEditor::getCurrentBackground() const noexcept
{
    const bool cutSelected = isCut (processor.selectedBand.load());

    if (extendedScale)
        return cutSelected ? extendedCutBackgroundImage : extendedBackgroundImage;

    return cutSelected ? cutBackgroundImage : backgroundImage;
}

void QUORRELAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto& picture = getCurrentBackground();
    backgroundRepaints.painted (&picture);
    drawBackground (g, picture);
}

void QUORRELAudioProcessorEditor::drawBackground (juce::Graphics& g, const juce::Image& picture)
{
    background.draw (g, picture, getLocalBounds());
}

void QUORRELAudioProcessorEditor::resized()
{
    for (auto* child : std::initializer_list<juce::Component*> { &gainSlider, &freqSlider, &qSlider, &toneSlider,
                                                                 &eqGraph, &presetMenu })
        child->setVisible (true);

    if (glowOverlay != nullptr)
    {
        glowOverlay->setBounds (getLocalBounds());
        glowOverlay->setVisible (true);
        glowOverlay->toFront (false);
    }

    gainSlider.setBounds (toRectangle (Layout::gainKnob));
    freqSlider.setBounds (toRectangle (Layout::freqKnob));
    qSlider.setBounds (toRectangle (Layout::qKnob));
    toneSlider.setBounds (toRectangle (Layout::toneKnob));
    eqGraph.setBounds (toRectangle (Layout::display));
    presetMenu.setBounds (toRectangle (Layout::presetMenuBounds (getWidth())));
    presetMenu.closedArea = toRectangle (Layout::presetMenuClosedArea);
    logoLink.setBounds (toRectangle (Layout::logoBounds (getWidth(), getHeight())));
    presetMenu.openArea = toRectangle (Layout::presetMenuOpenArea);
}

//==============================================================================
void QUORRELAudioProcessorEditor::timerCallback()
{
    const int selected = processor.selectedBand.load();

    updateScale();

    // Whatever chose another picture (the scale, a selection made anywhere), the window shows it.
    if (backgroundRepaints.needsRepaint (&getCurrentBackground()))
        repaint();

    const float gain = live.gainGlobal();
    const float frequency = live.freqGlobal();
    const float q = live.qGlobal();
    syncKnobs (gain, frequency, q);

    if (const bool bandSelected = isBand (selected); gainSlider.isEnabled() != bandSelected)
        gainSlider.setEnabled (bandSelected);

    const bool dragging = eqGraph.dragMoved;
    updateKnobBubble (qValueLabel, qSlider, true, [&] { return qBubbleText (selected, q); });
    // Gain and frequency read exactly as the host shows these parameters, so they share its text.
    updateKnobBubble (gainValueLabel, gainSlider, ! dragging, [&] { return live.gainGlobalText(); });
    updateKnobBubble (freqValueLabel, freqSlider, ! dragging, [&] { return live.freqGlobalText(); });
    updateKnobBubble (toneValueLabel, toneSlider, true, [&] { return toneText (live.tone()); });
    updateGraphLabel();

    followSelectionOrFeedGlow (selected);

    // A program or a restore from the host's thread: the edits it overtook end here at the latest.
    letGoOfOvertakenEdits();

    eqGraph.repaintIfChanged();
}

void QUORRELAudioProcessorEditor::letGoOfOvertakenEdits()
{
    for (auto* knob : { &gainSlider, &freqSlider, &qSlider, &toneSlider })
        endTurnIfReplaced (*knob);

    eqGraph.letGoIfReplaced();
}

void QUORRELAudioProcessorEditor::updateScale()
{
    const bool extended = eqGraph.gainsNeedExtendedScale();
    eqGraph.extendedScale = extended;

    if (extended == extendedScale)
        return;

    extendedScale = extended;
    repaint();
}

void QUORRELAudioProcessorEditor::syncKnobs (float gain, float frequency, float q)
{
    auto follow = [] (juce::Slider& knob, float target, float threshold)
    {
        if (std::abs (knob.getValue() - (double) target) > (double) threshold)
            knob.setValue (target, juce::dontSendNotification);
    };

    follow (gainSlider, gain, 0.01f);
    follow (freqSlider, frequency, 0.1f);
    follow (qSlider, q, 0.001f);
}

juce::String QUORRELAudioProcessorEditor::qBubbleText (int selected, float q) const
{
    // A selected cut plays, and is drawn with, the slope "q_global" stands for.
    if (isCut (selected))
        return juce::String (SlopeCode::decibelsPerOctave (q)) + " dB/oct";

    return "Q: " + juce::String (q, 2);
}

bool QUORRELAudioProcessorEditor::drawsAlikeUnderAnyClip (const juce::Component& child) const
{
    // The glow only copies its frame; the logo link and the closed menu draw nothing (the
    // background shows the caret).
    return &child == glowOverlay.get() || &child == &logoLink
        || (&child == &presetMenu && ! presetMenu.getIsOpen() && ! presetMenu.showClosedImage);
}

bool QUORRELAudioProcessorEditor::isPointerEngaged (const juce::Component& control) const
{
    return control.isMouseOver (false) || control.isMouseButtonDown (false);
}

template <typename TextMaker>
void QUORRELAudioProcessorEditor::updateKnobBubble (juce::Label& bubble, const juce::Slider& knob, bool allowed,
                                                    TextMaker&& makeText)
{
    if (! allowed || ! isPointerEngaged (knob))
    {
        bubble.setVisible (false);
        return;
    }

    const auto text = makeText();
    bubble.setText (text, juce::dontSendNotification);
    const int width = bubbleWidth (text);
    bubble.setBounds (knob.getX() + knob.getWidth() / 2 - width / 2, knob.getY() - Layout::bubbleOffsetAboveKnob,
                      width, Layout::bubbleHeight);
    bubble.setVisible (true);
    bubble.toFront (false);
}

void QUORRELAudioProcessorEditor::updateGraphLabel()
{
    if (! eqGraph.hoverVisible)
    {
        graphValueLabel.setVisible (false);
        return;
    }

    const auto text = eqGraph.hoverText;
    graphValueLabel.setText (text, juce::dontSendNotification);
    const int width = bubbleWidth (text);
    const float px = (float) eqGraph.getX() + eqGraph.hoverPosition.x;
    const float py = (float) eqGraph.getY() + eqGraph.hoverPosition.y;

    int x = (int) px - width / 2;
    if (x < labelEdgeMargin)
        x = labelEdgeMargin;
    if (x + width > getWidth() - labelEdgeMargin)
        x = getWidth() - width - labelEdgeMargin;

    int y = (int) py - Layout::bubbleOffsetAboveKnob;
    if (y < labelEdgeMargin)
        y = (int) py + graphLabelDropBelow;
    if (y + Layout::bubbleHeight > getHeight() - labelEdgeMargin)
        y = labelEdgeMargin;

    graphValueLabel.setBounds (x, y, width, Layout::bubbleHeight);
    graphValueLabel.setVisible (true);
    graphValueLabel.toFront (false);
}

void QUORRELAudioProcessorEditor::followSelectionOrFeedGlow (int selected)
{
    // The glow rests on the tick that sees a new selection.
    if (selected != lastSelectedBand)
    {
        lastSelectedBand = selected;
        return;
    }

    if (glowOverlay == nullptr)
        return;

    glowOverlay->setSignalActive (processor.signalPresent.load());

    const auto pointer = getMouseXYRelative();
    const float mx = juce::jlimit (0.0f, 1.0f, (float) pointer.x / (float) getWidth());
    const float my = juce::jlimit (0.0f, 1.0f, (float) pointer.y / (float) getHeight());
    glowOverlay->setSpotPosition (mx, my);
}

//==============================================================================
size_t QUORRELAudioProcessorEditor::knobIndex (const juce::Slider* knob) const noexcept
{
    if (knob == &gainSlider)
        return 0;
    if (knob == &freqSlider)
        return 1;
    return knob == &qSlider ? 2 : 3;
}

juce::String QUORRELAudioProcessorEditor::ownParameterOf (const juce::Slider* knob, int element) const
{
    if (knob == &gainSlider && isBand (element))
        return ParamIDs::bandGain (element);
    if (knob == &freqSlider && (isBand (element) || isCut (element)))
        return ParamIDs::elementFreq (element);
    return {};
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>&
QUORRELAudioProcessorEditor::attachmentOf (const juce::Slider& knob)
{
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>* const attachments[] {
        &gainAttachment, &freqAttachment, &qAttachment, &toneAttachment
    };
    return *attachments[knobIndex (&knob)];
}

void QUORRELAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    // The end of the knob's last turn, if a restore held it back, goes before the attachment
    // begins the next.
    ownValueGestures.settle();

    // Grabbed again while a host's restore call still holds the last turn's ends: the shell drops
    // the begin the attachment sends next, so the host's gesture carries on and its end is no
    // longer owed.
    ownValueGestures.takeBackOwedEnd (*knobParameterIDs[knobIndex (slider)]);

    auto& turn = knobTurns[knobIndex (slider)];
    turn.active = true;
    turn.element = processor.selectedBand.load();
    turn.start = processor.editSequence.mark();
    turn.replaced = false;

    // A turn begun while a program or a restore is under way is overtaken from the start; it is
    // let go at its first move, tick or release, once the attachment has opened its gesture.
    if (const auto id = ownParameterOf (slider, turn.element); id.isNotEmpty() && turn.start)
        ownValueGestures.begin (id);
}

void QUORRELAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    endTurnIfReplaced (*slider);

    auto& turn = knobTurns[knobIndex (slider)];

    // Let go while a host's restore call has yet to write, or refuses: the shell would drop the
    // attachment's end as it drops every other, so the book holds it with the turn's others.
    if (turn.active && ! turn.replaced && processor.editSequence.restoreUnderWay())
        replaceTurn (*slider);

    const bool replaced = turn.replaced;

    if (const auto id = ownParameterOf (slider, turn.element); id.isNotEmpty() && ! replaced)
        ownValueGestures.end (id);

    turn = {};

    // Its gesture was ended with the turn: the attachment, which would end it once more, makes way
    // for a new one that starts from the parameter. This listener goes on hearing the knob first.
    if (replaced)
    {
        auto& attachment = attachmentOf (*slider);
        attachment.reset();
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.apvts, *knobParameterIDs[knobIndex (slider)], *slider);
        slider->removeListener (this);
        slider->addListener (this);
    }
}

bool QUORRELAudioProcessorEditor::endTurnIfReplaced (juce::Slider& knob)
{
    auto& turn = knobTurns[knobIndex (&knob)];

    if (! turn.active)
        return false;

    if (! turn.replaced)
    {
        if (! processor.editSequence.overtakes (turn.start))
            return false;

        replaceTurn (knob);
    }

    ownValueGestures.settle();
    return true;
}

void QUORRELAudioProcessorEditor::replaceTurn (juce::Slider& knob)
{
    auto& turn = knobTurns[knobIndex (&knob)];

    // The knob's own gesture, which its attachment opened, ends with the turn's others.
    const auto& knobParameter = *knobParameterIDs[knobIndex (&knob)];
    ownValueGestures.adopt (knobParameter);

    if (const auto id = ownParameterOf (&knob, turn.element); id.isNotEmpty())
        ownValueGestures.end (id);

    ownValueGestures.end (knobParameter);
    turn.replaced = true;
}

void QUORRELAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // A turn that a program or a restore overtook edits nothing more until it is released: the knob
    // stays on its parameter, so its attachment, which hears of this move next, has nothing to write.
    if (endTurnIfReplaced (*slider))
    {
        slider->setValue (ParameterAccess::read (processor.apvts, *knobParameterIDs[knobIndex (slider)]),
                          juce::dontSendNotification);
        return;
    }

    // A knob that its attachment moves after a host's write is no edit of the user's: it writes
    // nothing back. Nor does a turn whose element stopped being the selected one.
    const auto& turn = knobTurns[knobIndex (slider)];
    const int selected = turn.element;

    if (! turn.active || selected != processor.selectedBand.load())
        return;

    const auto value = (float) slider->getValue();

    if (slider == &gainSlider && isBand (selected))
    {
        ownValueGestures.write (ParamIDs::bandGain (selected), value);
        eqGraph.repaint();
    }
    else if (slider == &freqSlider && (isBand (selected) || isCut (selected)))
    {
        // A cut plays "freq_global" as its own parameter holds it, so the knob stops there too.
        const auto frequency = isCut (selected) ? processor.toCutFrequency (selected, value) : value;

        if (frequency != value)
        {
            freqSlider.setValue (frequency, juce::dontSendNotification);
            ParameterAccess::write (processor.apvts, ParamIDs::freqGlobal, frequency);
        }

        ownValueGestures.write (ParamIDs::elementFreq (selected), frequency);
        eqGraph.repaint();
    }
    else if (slider == &qSlider && (isBand (selected) || isCut (selected)))
    {
        const auto q = isCut (selected) ? SlopeCode::snap (value) : value;

        if (std::abs (q - value) > 0.001f)
        {
            qSlider.setValue (q, juce::dontSendNotification);
            ParameterAccess::write (processor.apvts, ParamIDs::qGlobal, q);
        }

        processor.bandQ[(size_t) selected].store (q);
    }
}
