/*
 * Styles the knobs: sets the ink and fill colours and loads the pointer picture once.
 * drawRotarySlider draws that picture at three quarters of its size, rotated about its centre and
 * placed on the knob's centre. When the picture did not load, it draws a short ink bar along the
 * slider's own rotary range instead.
 */
#include "editor/NeomorphicLookAndFeel.h"

#include "BinaryData.h"
#include "editor/Layout.h"

namespace
{
const juce::Colour inkColour { Layout::inkColourArgb };
const juce::Colour fillColour { Layout::fillColourArgb };

// The picture is drawn at three quarters of its size so its pointer sits inside the dome.
constexpr float pictureScale = 0.75f;

// 260 degrees of travel, starting 1 degree clockwise of the picture's own orientation.
constexpr float travelRadians = 4.537856f;
// One degree in radians. With travelRadians, position 0 gives 0.017 rad and position 1 gives about
// 4.555 rad.
constexpr float startOffsetRadians = 0.017453292f;
} // namespace

NeomorphicLookAndFeel::NeomorphicLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, inkColour);
    setColour (juce::TextButton::buttonColourId, fillColour);
    setColour (juce::TextButton::textColourOffId, inkColour);
    setColour (juce::TextButton::textColourOnId, inkColour);

    knobImage = juce::ImageCache::getFromMemory (BinaryData::new_knob_lines_3_png, BinaryData::new_knob_lines_3_pngSize);
}

NeomorphicLookAndFeel::~NeomorphicLookAndFeel() = default;

float NeomorphicLookAndFeel::pointerAngle (float sliderPosProportional) noexcept
{
    return sliderPosProportional * travelRadians + startOffsetRadians;
}

void NeomorphicLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;

    if (knobImage.isValid())
    {
        // The order matters: scale, move the scaled picture's centre to the origin, rotate about
        // that centre, then move it onto the knob's centre. For example, a 100-pixel picture
        // becomes 75 pixels and is shifted by -37.5.
        const auto transform = juce::AffineTransform::scale (pictureScale)
                                   .translated (-(pictureScale * (float) knobImage.getWidth()) * 0.5f,
                                                -(pictureScale * (float) knobImage.getHeight()) * 0.5f)
                                   .rotated (pointerAngle (sliderPosProportional))
                                   .translated (centreX, centreY);
        g.drawImageTransformed (knobImage, transform, false);
        return;
    }

    // Without the picture: a short bar on the knob's own rotary range.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    // With a 90-pixel knob the radius is 35, so the bar spans from 35 to 14 pixels out from the
    // centre along the angle.
    const auto radius = (float) juce::jmin (width / 2, height / 2) - 10.0f;

    juce::Path bar;
    bar.addRectangle (-1.25f, -radius, 2.5f, radius * 0.6f);
    bar.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (inkColour);
    g.fillPath (bar);
}
