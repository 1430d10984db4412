#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include "editor/ChangeGestures.h"
#include "editor/EQGraphComponent.h"
#include "editor/GlowOverlay.h"
#include "editor/LiveParameters.h"
#include "editor/LogoLinkComponent.h"
#include "editor/NeomorphicLookAndFeel.h"
#include "editor/PresetMenuComponent.h"
#include "editor/RepaintTracker.h"
#include "editor/ScaledBackground.h"

class QUORRELAudioProcessor;

/**
    The plug-in window: the panel picture with four knobs bound to the global trio and "tone",
    the response display, the program menu, the logo link, five value bubbles and the glow on top.

    Message thread only. The window writes parameters only for the user's own edits, inside
    their gestures: it never answers a host's write with writes of its own, so the sound and the
    parameters are the same whether it is open or not.
*/
class QUORRELAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::Slider::Listener
{
public:
    explicit QUORRELAudioProcessorEditor (QUORRELAudioProcessor& processorToEdit);
    ~QUORRELAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Every 33 ms: scale, knobs, Gain enablement, bubbles, selection follow-up, glow, display. */
    void timerCallback() override;

    /** During the user's own turn of a knob: copies it into the selected element's own value,
        keeps a cut's frequency inside its range and snaps a cut's slope to whole stages. */
    void sliderValueChanged (juce::Slider* slider) override;

    /** A knob turn starts or ends (a drag, a double-click, a wheel step): only these edit. */
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    /** The background picture paint() draws for the current scale and selection. */
    [[nodiscard]] const juce::Image& getCurrentBackground() const noexcept;

    /** Brings the background's scale and the display's to the display's scale rule (the timer,
        and the display's drag, so that the two never disagree). */
    void updateScale();

    /** Ends the knob turns and the drag that a program or a restore has overtaken: they write
        nothing more until released, and their gestures close as soon as no restore is under way.
        The timer, a program on the message thread and the end of a restore call it. */
    void letGoOfOvertakenEdits();

    // The controls are public so tests can drive them; in the product only the framework
    // reaches the editor. Declaration order is teardown order.
    QUORRELAudioProcessor& processor;
    NeomorphicLookAndFeel neomorphicLookAndFeel;
    juce::Image backgroundImage;
    juce::Image extendedBackgroundImage;
    juce::Image cutBackgroundImage;
    juce::Image extendedCutBackgroundImage;
    bool extendedScale = false;
    EQGraphComponent eqGraph;
    PresetMenuComponent presetMenu;
    LogoLinkComponent logoLink;
    juce::Slider gainSlider, freqSlider, qSlider, toneSlider;
    juce::Label graphValueLabel, gainValueLabel, freqValueLabel, qValueLabel, toneValueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment, freqAttachment,
        qAttachment, toneAttachment;
    int lastSelectedBand = -1;
    std::unique_ptr<GlowOverlay> glowOverlay;
    juce::Image glowMaskImage;

protected:
    /** True while the pointer is over the control or pressing it: its value bubble shows then. */
    [[nodiscard]] virtual bool isPointerEngaged (const juce::Component& control) const;

    /** The window's fill and the chosen background picture, from the picture's scaled copy. */
    virtual void drawBackground (juce::Graphics& g, const juce::Image& picture);

private:
    void configureKnob (juce::Slider& knob, const juce::String& name, const juce::String& tooltip,
                        const juce::String& parameterID,
                        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment);
    void configureBubble (juce::Label& bubble);

    void syncKnobs (float gain, float frequency, float q);
    template <typename TextMaker>
    void updateKnobBubble (juce::Label& bubble, const juce::Slider& knob, bool allowed, TextMaker&& makeText);
    void updateGraphLabel();
    void followSelectionOrFeedGlow (int selected);

    [[nodiscard]] juce::String qBubbleText (int selected, float q) const;
    [[nodiscard]] size_t knobIndex (const juce::Slider* knob) const noexcept;
    [[nodiscard]] juce::String ownParameterOf (const juce::Slider* knob, int element) const;

    // Knob turns in progress, in the order gain, freq, q, tone: the element each one edits.
    struct KnobTurn
    {
        bool active = false;
        int element = -1;
        EditSequence::Mark start;       // where the turn started in the sequence of edits
        bool replaced = false;          // a program or a restore ended it before the attachment could
    };
    std::array<KnobTurn, 4> knobTurns;

    /** Ends a turn that a program or a restore has overtaken; true while the turn stays ended.
        Sends the ends it owes once no restore is under way. */
    bool endTurnIfReplaced (juce::Slider& knob);
    /** Ends the turn's gestures, the knob's own that its attachment opened among them, through the
        book of owed ends, and marks it replaced. */
    void replaceTurn (juce::Slider& knob);
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachmentOf (const juce::Slider& knob);
    ChangeGestures ownValueGestures;

    /** Whether a child gives the same pixels whatever clip it is painted through. */
    [[nodiscard]] bool drawsAlikeUnderAnyClip (const juce::Component& child) const;

    LiveParameters live;
    ScaledBackground background;
    RepaintTracker<const juce::Image*> backgroundRepaints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUORRELAudioProcessorEditor)
};
