/*
 * Tests drive GlowOverlay's animation by calling timerCallback directly, one call per tick, then
 * read its levels, phases and spot through accessors, and check frames painted through
 * paintEntireComponent into a transparent ARGB image. Frame checks compare raw bytes against
 * images built with the same JUCE gradient and pixel calls, so even one rounding difference fails.
 * Each mask test sizes the overlay, ticks and paints once before reading getPreparedMask. The
 * reuse fixture marks a pixel in the render image to tell whether a later paint redrew the frame
 * or kept it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include "BinaryData.h"
#include "editor/GlowOverlay.h"

namespace
{
// Loads the mask PNG compiled into BinaryData through JUCE's image cache, so repeated calls can
// hand back the same cached image.
juce::Image embeddedMask()
{
    return juce::ImageCache::getFromMemory (BinaryData::QUORREL_glow_mask_png, BinaryData::QUORREL_glow_mask_pngSize);
}

// Stands in for the component's timer, so a test sets the exact number of animation steps and
// never waits on real time.
void tick (GlowOverlay& overlay, int times)
{
    for (int i = 0; i < times; ++i)
        overlay.timerCallback();
}

juce::Image paintOf (GlowOverlay& overlay)
{
    // Cleared to transparent black, so any non-zero alpha in the result came from the overlay.
    juce::Image out (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    juce::Graphics g (out);
    overlay.paintEntireComponent (g, false);
    return out;
}

// Alpha of the prepared mask at one window pixel: the tests below expect 0 on the silhouette and
// 255 far from it.
int preparedAt (const GlowOverlay& overlay, int x, int y)
{
    return overlay.getPreparedMask().getPixelAt (x, y).getAlpha();
}

void expectSameBytes (const juce::Image& expected, const juce::Image& actual)
{
    // Rows are compared with memcmp over width times pixelStride bytes only, so padding at the end
    // of a line is never compared. An ASSERT here leaves only this helper; the calling test goes
    // on.
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly), r (actual, juce::Image::BitmapData::readOnly);
    ASSERT_EQ (e.width, r.width);
    ASSERT_EQ (e.height, r.height);
    for (int y = 0; y < e.height; ++y)
        ASSERT_EQ (std::memcmp (e.getLinePointer (y), r.getLinePointer (y), (size_t) (e.width * e.pixelStride)), 0) << "row " << y;
}

// Stops at the first pixel with any alpha; an image with no pixels gives false.
bool anyAlpha (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST (GlowOverlayTimeline, OpeningPulsePeaksAtTick39AndFadesByTick71WithoutSignal)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.triggerPulse();

    int peakTick = 0, firstDarkTick = 0;
    float peak = 0.0f;
    for (int t = 1; t <= 90; ++t)
    {
        overlay.timerCallback();
        if (overlay.getGlowLevel() > peak)
        {
            peak = overlay.getGlowLevel();
            peakTick = t;
        }
        if (firstDarkTick == 0 && t > peakTick + 1 && overlay.getGlowLevel() < 0.001f)
            firstDarkTick = t;
        // Only ticks 52 and 53 are checked, which pins the pulse's last active tick to exactly 52.
        // At the 0.06 phase step seen in SecondPulseRestartsFromZero, these are phases 3.12 and
        // 3.18.
        if (t == 52 || t == 53)
        {
            EXPECT_EQ (overlay.isPulseActive(), t == 52);
        }
    }

    EXPECT_EQ (peakTick, 39);
    EXPECT_NEAR (peak, 0.71f, 0.01f);
    EXPECT_EQ (firstDarkTick, 71);
}

TEST (GlowOverlayTimeline, SpotRisesTowardItsBaseLevel)
{
    GlowOverlay overlay (GlowSettings {});
    tick (overlay, 1);
    EXPECT_NEAR (overlay.getSpotLevel(), 0.01f, 1.0e-6f);
    tick (overlay, 51);
    EXPECT_NEAR (overlay.getSpotLevel(), 0.2 * (1.0 - std::pow (0.95, 52.0)), 1.0e-4);   // 0.186
}

TEST (GlowOverlayTimeline, BreathHoldsItsPhaseWhileSilentAndDecaysWithTheFallCoefficient)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.setSignalActive (true);
    tick (overlay, 30);
    // The phase advances 0.14 per active tick: 30 ticks give 4.2.
    EXPECT_NEAR (overlay.getBreathPhase(), 30 * 0.14f, 1.0e-4f);

    const auto phase = overlay.getBreathPhase();
    const auto level = overlay.getGlowLevel();
    // One silent tick must freeze the phase and scale the glow level by 0.75; a second active tick
    // then resumes from the frozen phase.
    overlay.setSignalActive (false);
    tick (overlay, 1);
    EXPECT_FLOAT_EQ (overlay.getBreathPhase(), phase);
    EXPECT_NEAR (overlay.getGlowLevel(), level * 0.75f, 1.0e-6f);

    overlay.setSignalActive (true);
    tick (overlay, 1);
    EXPECT_NEAR (overlay.getBreathPhase(), phase + 0.14f, 1.0e-5f);
}

TEST (GlowOverlayTimeline, BreathWrapsAfterAFullTurn)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.setSignalActive (true);
    tick (overlay, 45);   // 45 * 0.14 = 6.3 > 2 pi
    // 45 * 0.14 = 6.3 and one float turn is 6.2831855, so the wrapped phase is about 0.0168.
    EXPECT_NEAR (overlay.getBreathPhase(), 45 * 0.14f - 6.2831855f, 1.0e-4f);
}

TEST (GlowOverlayTimeline, SecondPulseRestartsFromZero)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.triggerPulse();
    tick (overlay, 20);
    // Retriggering 20 ticks in must reset the phase to 0 and keep the pulse active; the next tick
    // adds one 0.06 step.
    overlay.triggerPulse();
    EXPECT_TRUE (overlay.isPulseActive());
    EXPECT_EQ (overlay.getPulsePhase(), 0.0f);
    tick (overlay, 1);
    EXPECT_NEAR (overlay.getPulsePhase(), 0.06f, 1.0e-7f);
}

TEST (GlowOverlaySpot, MovesOnlyBeyondTheThresholdAndClampsToTheWindow)
{
    struct Case { float x, y, expectedX, expectedY; };
    // A fresh overlay starts with its spot at (0.5, 0.5). A move takes effect only when one axis
    // differs by more than 0.01, and positions outside 0 to 1 are clamped, so (-0.3, 1.7) lands on
    // (0, 1).
    const Case cases[] {
        { 0.51f, 0.51f, 0.5f, 0.5f },       // exactly 0.01 on both axes: ignored
        { 0.505f, 0.495f, 0.5f, 0.5f },
        { 0.5102f, 0.5f, 0.5102f, 0.5f },   // one axis beyond it is enough
        { 0.5f, 0.48f, 0.5f, 0.48f },
        { -0.3f, 1.7f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // A new overlay per case, so every case measures its offset from the centre rather than
        // from the previous case's spot.
        GlowOverlay overlay (GlowSettings {});
        overlay.setSpotPosition (c.x, c.y);
        EXPECT_FLOAT_EQ (overlay.getSpotPosition().x, c.expectedX);
        EXPECT_FLOAT_EQ (overlay.getSpotPosition().y, c.expectedY);
    }
}

TEST (GlowOverlayPaint, DrawsNothingBeforeTheFirstTickNorWithoutASize)
{
    GlowOverlay unsized (GlowSettings {});
    tick (unsized, 3);
    juce::Image out (juce::Image::ARGB, 50, 50, true);
    juce::Graphics g (out);
    // An overlay with no size paints nothing into this 50 x 50 image, even after three ticks.
    unsized.paint (g);
    EXPECT_FALSE (anyAlpha (out));

    GlowOverlay overlay (GlowSettings {});
    overlay.setBounds (0, 0, 60, 40);
    // Sized but never ticked, both levels are still zero, so the frame is empty.
    EXPECT_FALSE (anyAlpha (paintOf (overlay)));
    tick (overlay, 1);   // the spot's level is now 0.01
    EXPECT_TRUE (anyAlpha (paintOf (overlay)));
}

TEST (GlowOverlayPaint, ZeroSizeKeepsThePreviousRenderImage)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.setBounds (0, 0, 64, 48);
    // A width of 0 must not replace the 64 x 48 render image.
    overlay.setBounds (0, 0, 0, 48);
    EXPECT_EQ (overlay.getRenderImage().getWidth(), 64);
    EXPECT_EQ (overlay.getRenderImage().getHeight(), 48);
}

// A single silhouette pixel makes every prepared value a function of the distance to it.
TEST (GlowOverlayMask, SoftEdgeFollowsTheDistanceToTheSilhouette)
{
    juce::Image dot (juce::Image::ARGB, 41, 41, true);
    // Alpha 60 still counts as silhouette: the prepared value at the dot itself is 0.
    dot.setPixelAt (20, 20, juce::Colours::white.withAlpha ((juce::uint8) 60));

    GlowOverlay overlay (GlowSettings {});
    overlay.setMask (dot);
    // (61 - 41) / 2 = 10 on each axis, so mask pixel (20, 20) maps to window pixel (30, 30).
    overlay.setBounds (0, 0, 61, 61);   // offsets 10: the dot lands on (30, 30)
    tick (overlay, 1);
    // Painting builds the prepared mask; the painted frame itself is discarded.
    paintOf (overlay);

    struct Case { int dx, dy, expected; };
    // Each expected value equals 255 * d / 8 truncated, where d is the distance to the dot, capped
    // at 255 from d = 8. For example, d = 1 gives 31.875, so 31; d = √5 gives 71.27, so 71; (6, 6)
    // is 8.49 away, so 255.
    const Case cases[] {
        { 0, 0, 0 }, { 1, 0, 31 }, { 0, -1, 31 }, { 1, 1, 45 }, { 2, 0, 63 }, { -2, 1, 71 }, { 2, 2, 90 },
        { 0, 3, 95 }, { 4, 0, 127 }, { 8, 0, 255 }, { 0, -8, 255 }, { 6, 6, 255 }, { 9, 0, 255 }, { 20, 20, 255 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        EXPECT_EQ (preparedAt (overlay, 30 + c.dx, 30 + c.dy), c.expected);
    }
}

TEST (GlowOverlayMask, EmbeddedMaskIsCentredInTheWindow)
{
    struct Case { int height, top; };
    // The mask occupies 609 x 539. The window margins are (694 - 609) / 2 = 42.5, giving 42 on the
    // left, and (607 - 539) / 2 = 34 or (606 - 539) / 2 = 33.5, giving 33 at the top.
    for (const auto c : { Case { 607, 34 }, Case { 606, 33 } })
    {
        SCOPED_TRACE (c.height);
        GlowOverlay overlay (GlowSettings {});
        overlay.setMask (embeddedMask());
        overlay.setBounds (0, 0, 694, c.height);
        tick (overlay, 1);
        paintOf (overlay);

        const int midY = c.top + 539 / 2, midX = 42 + 609 / 2;
        // One pixel outside each silhouette edge reads 31 (distance 1) and the edge pixel itself
        // reads 0, on all four sides.
        EXPECT_EQ (preparedAt (overlay, 41, midY), 31);
        EXPECT_EQ (preparedAt (overlay, 42, midY), 0);
        EXPECT_EQ (preparedAt (overlay, 42 + 608, midY), 0);
        EXPECT_EQ (preparedAt (overlay, 42 + 609, midY), 31);
        EXPECT_EQ (preparedAt (overlay, midX, c.top - 1), 31);
        EXPECT_EQ (preparedAt (overlay, midX, c.top), 0);
        EXPECT_EQ (preparedAt (overlay, midX, c.top + 538), 0);
        EXPECT_EQ (preparedAt (overlay, midX, c.top + 539), 31);
        EXPECT_EQ (preparedAt (overlay, 5, 5), 255);
        EXPECT_GT (preparedAt (overlay, 43, c.top + 1), 0);   // the panel's rounded corner lets light through
    }
}

// The masked frame must equal an unmasked frame with the mask applied pixel by pixel through
// the framework: colour read un-premultiplied, alpha scaled by the mask and truncated.
TEST (GlowOverlayMask, MaskedFrameMatchesThePerPixelRule)
{
    // Both overlays get the same size, spot and 25 pulse ticks, so the only difference between
    // them is the mask.
    const auto makeOverlay = [] (bool masked)
    {
        auto overlay = std::make_unique<GlowOverlay> (GlowSettings {});
        if (masked)
            overlay->setMask (embeddedMask());
        overlay->setBounds (0, 0, 694, 606);
        overlay->setSpotPosition (0.1f, 0.08f);
        overlay->triggerPulse();
        tick (*overlay, 25);
        return overlay;
    };
    auto masked = makeOverlay (true);
    auto unmasked = makeOverlay (false);
    paintOf (*masked);
    paintOf (*unmasked);
    const auto actual = masked->getRenderImage();
    // createCopy gives the expected frame its own pixels; the render image shares its pixels with
    // the overlay, and editing it directly would change the unmasked overlay's frame.
    auto expected = unmasked->getRenderImage().createCopy();

    const auto& mask = masked->getPreparedMask();
    int partial = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
    {
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            // Mask 255 keeps the pixel and 0 clears it. Anything else scales the un-premultiplied
            // alpha with integer truncation: alpha 200 under mask 128 gives 200 * 128 / 255 =
            // 100.39, so 100.
            const auto a = mask.getPixelAt (x, y).getAlpha();
            if (a == 255)
                continue;
            const auto colour = expected.getPixelAt (x, y);
            if (a != 0 && colour.getAlpha() != 0)
                ++partial;
            expected.setPixelAt (x, y, a == 0 ? juce::Colours::transparentBlack
                                              : colour.withAlpha ((juce::uint8) (colour.getAlpha() * a / 255)));
        }
    }
    // Requires over 1000 lit pixels under a partial mask, so the scaling rule is really exercised
    // and not just the 0 and 255 cases.
    EXPECT_GT (partial, 1000);

    expectSameBytes (expected, actual);

    // Painted over an opaque window, the overlay shows exactly that frame.
    const auto overWindow = [] (const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image window (juce::Image::ARGB, 694, 606, true);
        juce::Graphics g (window);
        g.fillAll (juce::Colour (0xff8a7f73));
        draw (g);
        return window;
    };
    expectSameBytes (overWindow ([&] (juce::Graphics& g) { g.drawImageAt (expected, 0, 0); }),
                     overWindow ([&] (juce::Graphics& g) { masked->paintEntireComponent (g, false); }));
}

TEST (GlowOverlayMask, MaskGivenAfterUnmaskedFramesLeavesNoOldLight)
{
    const auto makeOverlay = []
    {
        auto overlay = std::make_unique<GlowOverlay> (GlowSettings {});
        overlay->setBounds (0, 0, 694, 606);
        overlay->triggerPulse();
        tick (*overlay, 20);
        return overlay;
    };
    auto late = makeOverlay();
    paintOf (*late);
    // The late overlay already holds an unmasked frame when the mask arrives; its next frame must
    // match one that was masked from the start.
    late->setMask (embeddedMask());
    paintOf (*late);

    auto early = makeOverlay();
    early->setMask (embeddedMask());
    paintOf (*early);
    expectSameBytes (early->getRenderImage(), late->getRenderImage());
}

TEST (GlowOverlayMask, WithoutAMaskTheLightCoversThePanel)
{
    GlowOverlay overlay (GlowSettings {});
    overlay.setBounds (0, 0, 694, 606);
    overlay.triggerPulse();
    tick (overlay, 20);
    const auto frame = paintOf (overlay);
    // (347, 303) is the centre of the 694 x 606 window, which lies inside the embedded silhouette.
    EXPECT_GT (frame.getPixelAt (347, 303).getAlpha(), 0);

    overlay.setMask (embeddedMask());
    EXPECT_EQ (paintOf (overlay).getPixelAt (347, 303).getAlpha(), 0);
}

// The frame must be the framework's own rendering of the two gradients as the overlay's look
// defines them, filled over transparent black, glow first.
TEST (GlowOverlayPaint, UnmaskedFrameIsTheTwoGradientsOverTransparentBlack)
{
    struct Case { int w, h; float spotX, spotY; int pulseTicks, ticks; };
    // A case with pulseTicks 0 never triggers a pulse, so the glow stays at 0 and only the spot is
    // drawn.
    const Case cases[] {
        { 300, 200, 0.3f, 0.7f, 25, 25 },
        { 694, 606, 0.5f, 0.5f, 39, 39 },     // the glow at its peak
        { 201, 333, 0.0f, 1.0f, 1, 1 },       // taller than wide; faint glow, spot in a corner
        { 97, 61, 1.0f, 0.0f, 0, 60 },        // the spot alone
        { 694, 607, 0.83f, 0.12f, 12, 12 },
    };
    const auto white = juce::Colours::white, middle = juce::Colour (0xfffff5ee);
    struct Stop { double position; juce::Colour colour; float share; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + ", tick " + juce::String (c.ticks));
        GlowOverlay overlay (GlowSettings {});
        overlay.setBounds (0, 0, c.w, c.h);
        overlay.setSpotPosition (c.spotX, c.spotY);
        if (c.pulseTicks > 0)
            overlay.triggerPulse();
        tick (overlay, c.ticks);
        paintOf (overlay);

        const float w = (float) c.w, h = (float) c.h, longest = std::max (w, h);
        const float glow = overlay.getGlowLevel(), spot = overlay.getSpotLevel();
        const juce::Point<float> spotCentre (w * overlay.getSpotPosition().x, h * overlay.getSpotPosition().y);

        juce::Image expected (juce::Image::ARGB, c.w, c.h, true);
        juce::Graphics g (expected);
        // Levels at or below 0.001 draw nothing. Otherwise, alpha runs from the level at the
        // centre to 0 at the radius, and each stop's alpha is the level times its share.
        const auto fillRadial = [&] (float level, juce::Point<float> centre, float radius, std::initializer_list<Stop> stops)
        {
            if (level <= 0.001f)
                return;
            juce::ColourGradient gradient (white.withAlpha (level), centre, white.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
            for (const auto& stop : stops)
                gradient.addColour (stop.position, stop.colour.withAlpha (level * stop.share));
            g.setGradientFill (gradient);
            g.fillRect (0.0f, 0.0f, w, h);
        };
        // The glow is centred with radius 0.95 times the longer side (285 for 300 x 200); the
        // spot's radius is 0.25 times it (75).
        fillRadial (glow, { w * 0.5f, h * 0.5f }, 0.95f * longest,
                    { { 0.1, white, 0.85f }, { 0.25, middle, 0.6f }, { 0.4, middle, 0.35f },
                      { 0.55, white, 0.2f }, { 0.7, white, 0.1f }, { 1.0, white, 0.05f } });
        fillRadial (spot, spotCentre, 0.25f * longest,
                    { { 0.15, white, 0.75f }, { 0.3, middle, 0.45f }, { 0.5, white, 0.15f }, { 0.7, white, 0.03f } });
        expectSameBytes (expected, overlay.getRenderImage());
    }
}

// A frame whose inputs are all unchanged is kept; any changed input draws it afresh. A marked
// pixel in the kept frame shows which happened, and the frame must equal the one an overlay
// that never painted before draws in the same state.
class GlowOverlayReuse : public ::testing::Test
{
protected:
    using Step = std::function<void (GlowOverlay&)>;

    // Silent and settled: the glow has gone and the spot level no longer changes a stop's alpha.
    static std::unique_ptr<GlowOverlay> settledOverlay()
    {
        // After 300 ticks the spot level is within 0.2 * 0.95^300 of 0.2, and the first pulse-free
        // glow is zero.
        auto overlay = std::make_unique<GlowOverlay> (GlowSettings {});
        overlay->setMask (embeddedMask());
        overlay->setBounds (0, 0, 694, 606);
        overlay->setSpotPosition (0.2f, 0.1f);
        tick (*overlay, 300);
        return overlay;
    }

    static void mark (const GlowOverlay& overlay)
    {
        // Copying a JUCE Image shares its pixel data, so this write lands in the overlay's own
        // frame.
        auto frame = overlay.getRenderImage();   // shares the pixels
        frame.setPixelAt (markX, markY, marker);
    }

    static bool isMarked (const GlowOverlay& overlay)
    {
        return overlay.getRenderImage().getPixelAt (markX, markY) == marker;
    }

    static void expectSameAsFresh (GlowOverlay& reused, const Step& change)
    {
        // The same change applied to a newly settled overlay; both the stored frame and the
        // painted output must match it byte for byte.
        auto fresh = settledOverlay();
        change (*fresh);
        paintOf (*fresh);
        expectSameBytes (fresh->getRenderImage(), reused.getRenderImage());
        expectSameBytes (paintOf (*fresh), paintOf (reused));
    }

    // This pixel lies outside the embedded silhouette, where the prepared mask is 255.
    static constexpr int markX = 3, markY = 3;   // in the window's margin: always lit
    static inline const juce::Colour marker { 0xff123456 };
};

TEST_F (GlowOverlayReuse, TicksThatLeaveEveryAlphaByteAloneKeepTheFrame)
{
    auto overlay = settledOverlay();
    paintOf (*overlay);
    mark (*overlay);
    tick (*overlay, 30);
    overlay->setSpotPosition (0.205f, 0.109f);   // within the jump threshold: the spot stays
    paintOf (*overlay);
    EXPECT_TRUE (isMarked (*overlay));

    // A pulse that comes and goes between two paints leaves the frame as it was.
    overlay->triggerPulse();
    // The first test's pulse is dark by tick 71, so after 100 ticks the glow is back to nothing.
    tick (*overlay, 100);
    ASSERT_LT (overlay->getGlowLevel(), 0.001f);
    paintOf (*overlay);
    EXPECT_TRUE (isMarked (*overlay));
}

TEST_F (GlowOverlayReuse, AnyChangedInputDrawsTheFrameAfresh)
{
    juce::Image dot (juce::Image::ARGB, 41, 41, true);
    dot.setPixelAt (20, 20, juce::Colours::white);

    struct Case { const char* name; Step change; };
    const Case cases[] {
        // 0.05 * sin (0.06) = 0.003: the glow turns on with a start alpha of 1.
        { "glow turns on", [] (GlowOverlay& o) { o.triggerPulse(); tick (o, 1); } },
        { "glow level crosses alpha steps", [] (GlowOverlay& o) { o.triggerPulse(); tick (o, 12); } },
        { "glow fades out", [] (GlowOverlay& o) { o.triggerPulse(); tick (o, 20); paintOf (o); tick (o, 80); } },
        { "spot moves across", [] (GlowOverlay& o) { o.setSpotPosition (0.9f, 0.1f); } },
        { "spot moves down a little", [] (GlowOverlay& o) { o.setSpotPosition (0.2f, 0.12f); } },
        { "window resized", [] (GlowOverlay& o) { o.setBounds (0, 0, 700, 620); } },
        { "new mask", [dot] (GlowOverlay& o) { o.setMask (dot); } },
        { "mask removed", [] (GlowOverlay& o) { o.setMask ({}); } },
    };
    // Each case starts settled, painted and marked, so an unmarked pixel after the change can only
    // come from a redraw.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto overlay = settledOverlay();
        paintOf (*overlay);
        mark (*overlay);
        c.change (*overlay);
        paintOf (*overlay);
        EXPECT_FALSE (isMarked (*overlay));
        expectSameAsFresh (*overlay, c.change);
    }
}
