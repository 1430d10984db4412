#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "engine/EQResponseMeter.h"

class QUORRELAudioProcessor;

/**
    The response display: input and output spectra, the tone wedge, the measured response curve
    and a handle per band and cut filter, which the pointer selects, drags, toggles and resets.
    Message thread only; handle indices follow the selected-band scheme (0 low cut, 1..6 bands,
    7 high cut).
*/
class EQGraphComponent : public juce::Component
{
public:
    explicit EQGraphComponent (QUORRELAudioProcessor& processor);
    ~EQGraphComponent() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    [[nodiscard]] juce::Point<float> getHandlePosition (int handleIndex) const;
    [[nodiscard]] int findHandleAt (juce::Point<float> position) const;

    [[nodiscard]] static float frequencyToProportion (float frequencyHz) noexcept;
    [[nodiscard]] static float proportionToFrequency (float proportion) noexcept;
    [[nodiscard]] float gainToProportion (float gainDb) const noexcept;

    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area);
    void drawToneTilt (juce::Graphics& g, juce::Rectangle<float> area);
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area);
    void drawHandles (juce::Graphics& g);

    // Interaction state, shared with the editor's timer.
    int dragIndex = -1;
    bool dragMoved = false;
    juce::Point<float> mouseDownPosition;
    juce::String hoverText;
    juce::Point<float> hoverPosition;
    bool hoverVisible = false;
    bool extendedScale = false;
    juce::Point<float> lastDragPosition;

private:
    QUORRELAudioProcessor& processor;
    EQResponseMeter responseMeter;
    juce::Image currentOrbImage;
    juce::Image cutOffOrbImage;
    juce::Image cutOnOrbImage;
    juce::Image bandOrbImages[6];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphComponent)
};
