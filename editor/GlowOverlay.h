#pragma once

#include <array>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/RepaintTracker.h"

struct GlowSettings
{
    juce::Colour outerColour { 0xffffffff };
    juce::Colour middleColour { 0xfffff5ee };
    float breathStep = 0.14f;
    float pulseStep = 0.06f;
    float riseCoefficient = 0.05f;
    float fallCoefficient = 0.25f;
    float spotBaseLevel = 0.2f;
    float spotRadius = 0.25f;
    float breathMax = 0.85f;
    float breathMin = 0.0f;
    int featherPixels = 8;
    int timerHz = 30;
};

/**
    A transparent overlay over the whole window: a centred glow that pulses once on opening and
    breathes while there is signal, plus a spot that follows the mouse, masked off the panel's
    silhouette with a soft edge. Never takes mouse input. Message thread only.
*/
class GlowOverlay : public juce::Component, private juce::Timer
{
public:
    explicit GlowOverlay (const GlowSettings& s);
    ~GlowOverlay() override;

    void setMask (const juce::Image& mask);
    void triggerPulse();
    void setSignalActive (bool active);
    void setSpotPosition (float x, float y);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Read-only views of the animation state (tests, benchmarks).
    [[nodiscard]] float getGlowLevel() const noexcept { return glowLevel; }
    [[nodiscard]] float getSpotLevel() const noexcept { return spotLevel; }
    [[nodiscard]] juce::Point<float> getSpotPosition() const noexcept { return { spotX, spotY }; }
    [[nodiscard]] bool isPulseActive() const noexcept { return pulseActive; }
    [[nodiscard]] float getPulsePhase() const noexcept { return pulsePhase; }
    [[nodiscard]] float getBreathPhase() const noexcept { return breathPhase; }
    [[nodiscard]] const juce::Image& getRenderImage() const noexcept { return renderImage; }
    [[nodiscard]] const juce::Image& getPreparedMask() const noexcept { return preparedMask; }

    /** The radial gradients the frame is drawn from now, the glow before the spot; one whose
        level is not above 0.001 is left out. */
    [[nodiscard]] std::vector<juce::ColourGradient> getFrameGradients() const;

private:
    // Everything a frame is drawn from besides the size, the mask and the settings: the levels
    // enter only as the alpha bytes of the gradient stops. Equal inputs give the same frame to
    // the byte, so an unchanged frame is kept rather than drawn and masked again.
    struct FrameInputs
    {
        bool glowOn = false, spotOn = false;
        std::array<juce::uint8, 7> glowAlphas {};
        std::array<juce::uint8, 5> spotAlphas {};
        float spotX = 0.0f, spotY = 0.0f;

        bool operator== (const FrameInputs& other) const noexcept;
        bool operator!= (const FrameInputs& other) const noexcept { return ! operator== (other); }
    };

    [[nodiscard]] FrameInputs currentInputs() const noexcept;
    void repaintLitArea();
    [[nodiscard]] bool hasPreparedMask() const noexcept;
    void forgetRampIndices();
    [[nodiscard]] bool maskNeedsPreparing() const noexcept;
    [[nodiscard]] juce::ColourGradient glowGradient (const FrameInputs& inputs) const;
    [[nodiscard]] juce::ColourGradient spotGradient (const FrameInputs& inputs) const;
    void renderGlow (const FrameInputs& inputs);
    void prepareMask();
    void applyMask();

    GlowSettings settings;
    juce::Image maskImage;
    juce::Image renderImage;
    float breathPhase = 0.0f;
    float glowLevel = 0.0f;
    float spotLevel = 0.0f;
    float spotX = 0.5f, spotY = 0.5f;
    bool pulseActive = false;
    float pulsePhase = 0.0f;
    bool signalActive = false;
    juce::Image preparedMask;
    bool maskReady = false;

    // Whether the render image holds the masked frame of lastInputs; a new mask or size ends it.
    FrameInputs lastInputs;
    bool frameValid = false;

    // Where each pixel drawn falls on each gradient's colour table, in the order the frame is
    // drawn. They change only with the size, the mask and the spot's place, so a breathing frame
    // is drawn from look-ups alone.
    struct RampIndices
    {
        std::vector<juce::uint16> values;
        std::array<double, 4> geometry {};
        bool valid = false;
    };
    RampIndices glowIndices, spotIndices;

    // The window is repainted only where light can show, and only when the frame changed.
    RepaintTracker<FrameInputs> repaints;

    // Read off the prepared mask: where it lets any light through, the runs of pixels on its soft
    // edge and the largest rectangle it clears. Each frame is drawn only where light can show and
    // scaled only on the edge.
    struct EdgeRun { int y, x0, x1; };
    juce::RectangleList<int> litArea;
    juce::RectangleList<int> wholeArea;   // drawn instead while there is no mask
    std::vector<EdgeRun> edgeRuns;
    juce::Rectangle<int> cutOutCore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowOverlay)
};
