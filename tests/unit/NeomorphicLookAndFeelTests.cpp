/*
 * Tests locate what NeomorphicLookAndFeel::drawRotarySlider draws by taking the alpha-weighted
 * centre of the ink, in clockwise degrees from straight up plus a distance. With a knob picture,
 * the pointer's angle depends only on the slider position. With knobImage empty, a fallback bar is
 * drawn and follows the rotary range passed to the draw call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include "editor/NeomorphicLookAndFeel.h"

namespace
{
constexpr double degreesPerRadian = 180.0 / 3.14159265358979323846;

// Alpha-weighted centre of what was drawn, as clockwise degrees from straight up and a distance
// from the knob's centre.
struct Polar { double degrees, distance; };

// Weights each pixel's centre (x + 0.5, y + 0.5) by its alpha; the image must hold some ink.
// Because y grows downward, atan2(dx, -dy) gives 0 for ink straight up and 90 for ink to the
// right.
Polar inkCentre (const juce::Image& image, juce::Point<float> centre)
{
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto a = image.getPixelAt (x, y).getAlpha(); a > 0)
            {
                sx += a * (x + 0.5);
                sy += a * (y + 0.5);
                sw += a;
            }
    const auto dx = sx / sw - centre.x, dy = sy / sw - centre.y;
    auto degrees = std::atan2 (dx, -dy) * degreesPerRadian;
    if (degrees < 0)
        degrees += 360.0;
    return { degrees, std::hypot (dx, dy) };
}

// The default start and end angles of 0 only matter for the fallback bar.
juce::Image drawKnob (NeomorphicLookAndFeel& lnf, int w, int h, float position, float startAngle = 0.0f, float endAngle = 0.0f)
{
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Graphics g (out);
    juce::Slider slider;
    lnf.drawRotarySlider (g, 0, 0, w, h, position, startAngle, endAngle, slider);
    return out;
}

// A pointer picture of our own: a small dot straight above the centre, 30 px out.
juce::Image dotPicture()
{
    // Centre (55.5, 55.5), so the dot sits at (55.5, 25.5), 30 px straight up.
    juce::Image picture (juce::Image::ARGB, 111, 111, true);
    juce::Graphics g (picture);
    g.setColour (juce::Colours::white);
    g.fillEllipse (55.5f - 3.0f, 55.5f - 30.0f - 3.0f, 6.0f, 6.0f);
    return picture;
}
} // namespace

TEST (NeomorphicLookAndFeel, PointerTurns260DegreesStartingOneDegreeClockwise)
{
    struct Case { float position; double radians, degrees; };
    // The expected angles fit 1 + 260 * position degrees: position 0.5 gives 131 degrees, which is
    // 2.2863812 radians.
    const Case cases[] { { 0.0f, 0.017453292, 1.0 }, { 0.5f, 2.2863812, 131.0 }, { 1.0f, 4.5553093, 261.0 } };

    NeomorphicLookAndFeel lnf;
    lnf.knobImage = dotPicture();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_NEAR (NeomorphicLookAndFeel::pointerAngle (c.position), c.radians, 1.0e-6);

        // Drawn at three quarters of its size about the centre of a 90 x 90 knob.
        const auto drawn = inkCentre (drawKnob (lnf, 90, 90, c.position), { 45.0f, 45.0f });
        EXPECT_NEAR (drawn.degrees, c.degrees, 0.5);
        EXPECT_NEAR (drawn.distance, 30.0 * 0.75, 0.3);
    }
}

TEST (NeomorphicLookAndFeel, IgnoresTheKnobsOwnRotaryRangeWithAPicture)
{
    NeomorphicLookAndFeel lnf;
    lnf.knobImage = dotPicture();
    // Two different rotary ranges at the same position must put the pointer at the same angle.
    const auto a = inkCentre (drawKnob (lnf, 90, 90, 0.5f, 0.0f, 1.0f), { 45.0f, 45.0f });
    const auto b = inkCentre (drawKnob (lnf, 90, 90, 0.5f, -2.0f, 3.0f), { 45.0f, 45.0f });
    EXPECT_NEAR (a.degrees, b.degrees, 1.0e-6);
}

TEST (NeomorphicLookAndFeel, FallbackBarSpansFromRadiusToFourTenths)
{
    struct Case { int w, h; float radius; };
    // The radii fit half the smaller side less 10: 45 - 10 = 35 for 90 and 91 wide, 35 - 10 = 25
    // for 70 wide.
    const Case cases[] { { 90, 90, 35.0f }, { 91, 90, 35.0f }, { 70, 90, 25.0f } };

    NeomorphicLookAndFeel lnf;
    lnf.knobImage = {};
    const juce::Colour ink (0xff696865);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto bar = drawKnob (lnf, c.w, c.h, 0.0f);   // angle 0: straight up
        const auto cx = (int) ((float) c.w * 0.5f), cy = c.h / 2;
        // For 90 x 90: outerRow = floor(45 - 35 + 0.5) = 10 and innerRow = ceil(45 - 14 - 1.5) =
        // 30.
        const auto outerRow = (int) std::floor ((float) cy - c.radius + 0.5f);
        const auto innerRow = (int) std::ceil ((float) cy - 0.4f * c.radius - 1.5f);
        EXPECT_EQ (bar.getPixelAt (cx, outerRow).getARGB(), ink.getARGB());
        EXPECT_EQ (bar.getPixelAt (cx, innerRow).getARGB(), ink.getARGB());
        EXPECT_EQ (bar.getPixelAt (cx, outerRow - 2).getAlpha(), 0);
        EXPECT_EQ (bar.getPixelAt (cx, innerRow + 2).getAlpha(), 0);
        EXPECT_EQ (bar.getPixelAt (cx + 3, (outerRow + innerRow) / 2).getAlpha(), 0);   // 2.5 px wide
    }
}

TEST (NeomorphicLookAndFeel, FallbackBarFollowsTheRotaryRange)
{
    NeomorphicLookAndFeel lnf;
    lnf.knobImage = {};
    const auto halfPi = 1.5707964f;
    // Position 0.5 of a range from 0 to pi gives pi / 2, so the bar points right (90 degrees), and
    // its middle lies 0.7 * 35 = 24.5 out.
    const auto drawn = inkCentre (drawKnob (lnf, 90, 90, 0.5f, 0.0f, 2.0f * halfPi), { 45.0f, 45.0f });
    EXPECT_NEAR (drawn.degrees, 90.0, 0.5);
    EXPECT_NEAR (drawn.distance, 35.0 * 0.7, 0.5);   // the middle of a bar from r to 0.4 r
}

TEST (NeomorphicLookAndFeel, EmbeddedPointerSitsOnTheDomeAtTheStartOfItsTravel)
{
    NeomorphicLookAndFeel lnf;
    ASSERT_TRUE (lnf.knobImage.isValid());
    EXPECT_EQ (lnf.knobImage.getWidth(), 111);
    EXPECT_EQ (lnf.knobImage.getHeight(), 111);

    // About 221 degrees in the picture, so about 222 at position 0 and 122 at position 1.
    struct Case { float position; double degrees; };
    // The picture's ink sits at about 221 degrees, so position 1 reaches 222 + 260 - 360 = 122.
    // Its distance, 0.75 times the midpoint of 17 and 34, is about 19.1.
    for (const auto c : { Case { 0.0f, 222.0 }, Case { 1.0f, 122.0 } })
    {
        const auto drawn = inkCentre (drawKnob (lnf, 90, 90, c.position), { 45.0f, 45.0f });
        EXPECT_NEAR (drawn.degrees, c.degrees, 3.0);
        EXPECT_NEAR (drawn.distance, 0.75 * (17.0 + 34.0) / 2.0, 2.0);
    }
}
