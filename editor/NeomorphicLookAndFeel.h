#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the knobs as a rotated pointer picture over the panel's own knob domes. */
class NeomorphicLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NeomorphicLookAndFeel();
    ~NeomorphicLookAndFeel() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** Rotation of the pointer picture for a knob position 0..1, radians clockwise. */
    [[nodiscard]] static float pointerAngle (float sliderPosProportional) noexcept;

    juce::Image knobImage;
};
