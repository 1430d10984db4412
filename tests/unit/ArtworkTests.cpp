/*
 * Checks the embedded pictures by measuring their pixels and comparing the results with the window
 * layout, without running any drawing code. Pictures load through the image cache from the
 * BinaryData table. Pixels reads a picture's luminance and alpha once, and the normal background's
 * Pixels is built on first use and shared by every background test. For the backgrounds, picture
 * coordinates are Layout::artworkScale times window coordinates. runCentres, darkBlob and orbShape
 * turn pixels into positions that the tests compare with Layout. The last test paints preview
 * pictures of the window into the test output directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "BinaryData.h"
#include "editor/GlowOverlay.h"
#include "editor/Layout.h"
#include "editor/NeomorphicLookAndFeel.h"

// The generated pictures are checked from their pixels against the window's layout: nothing here
// runs the drawing code again.
namespace
{
// The name, the embedded bytes and their length, and the width and height the picture must decode
// to.
struct Embedded { const char* name; const char* data; int size; int width, height; };

// Builds an Embedded from one BinaryData identifier, using the preprocessor to form its name
// string and its size symbol.
#define QUORREL_PICTURE(id, w, h) Embedded { #id, BinaryData::id, BinaryData::id##Size, w, h }
const Embedded backgrounds[] {
    QUORREL_PICTURE (QUORREL_Ui_Change_BG_4_png, 1388, 1213), QUORREL_PICTURE (QUORREL_Ui_Change_BG_5_extended_png, 1388, 1213),
    QUORREL_PICTURE (QUORREL_Ui_Change_BG_4_dbOct_png, 1388, 1213), QUORREL_PICTURE (QUORREL_Ui_Change_BG_5_extended_dbOct_png, 1388, 1213),
};
const Embedded orbs[] {
    QUORREL_PICTURE (NEW_orb_band_1_bell_png, 71, 64), QUORREL_PICTURE (NEW_orb_band_2_png, 71, 64), QUORREL_PICTURE (NEW_orb_band_3_png, 71, 64),
    QUORREL_PICTURE (NEW_orb_band_4_png, 71, 64), QUORREL_PICTURE (NEW_orb_band_5_png, 71, 64), QUORREL_PICTURE (NEW_orb_band_6_bell_png, 71, 64),
    QUORREL_PICTURE (orb_on_3_png, 71, 64), QUORREL_PICTURE (orb_shelf_png, 71, 64), QUORREL_PICTURE (NEW_orb_pass_off_4_png, 71, 64),
};
const Embedded glowMask = QUORREL_PICTURE (QUORREL_glow_mask_png, 609, 539);
const Embedded closedMenu = QUORREL_PICTURE (preset_closed_state_carat_png, 115, 118);
const Embedded openMenu = QUORREL_PICTURE (preset_open_state_selections_2_png, 242, 310);
const Embedded knobPointer = QUORREL_PICTURE (new_knob_lines_3_png, 111, 111);
#undef QUORREL_PICTURE

// Decodes the embedded bytes through the image cache, so loading the same picture again can reuse
// the decoded image.
juce::Image load (const Embedded& e) { return juce::ImageCache::getFromMemory (e.data, e.size); }

// Rec. 601 luma weights, giving values from 0 to 255.
double luminance (juce::Colour c) { return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue(); }

// A picture's luminance and alpha, read once.
struct Pixels
{
    // Both vectors are row-major with w * h entries, indexed y * w + x.
    explicit Pixels (const juce::Image& image) : w (image.getWidth()), h (image.getHeight()), lum ((size_t) (w * h)), alpha ((size_t) (w * h))
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                lum[(size_t) (y * w + x)] = luminance (c);
                alpha[(size_t) (y * w + x)] = c.getAlpha();
            }
    }
    // Clamps the coordinates to the picture, so reads past an edge return the nearest edge pixel;
    // gradient probes and circle searches near the border rely on this.
    double l (int x, int y) const { return lum[(size_t) (juce::jlimit (0, h - 1, y) * w + juce::jlimit (0, w - 1, x))]; }
    // Unlike l, it does not clamp, so callers must pass coordinates inside the picture.
    int a (int x, int y) const { return alpha[(size_t) (y * w + x)]; }

    int w, h;
    std::vector<double> lum;
    std::vector<int> alpha;
};

// A function-local static is built on the first call only, so the decode and the pixel scan of the
// large background run once for all tests.
const Pixels& normalBackground()
{
    static const Pixels pixels (load (backgrounds[0]));
    return pixels;
}

constexpr int scale = Layout::artworkScale;

// Runs of marked positions, merged across gaps shorter than `gap`; returns each run's centre.
std::vector<double> runCentres (const std::vector<bool>& marked, int gap)
{
    // The centre is the midpoint of [start, last + 1), that is, between the run's outer pixel
    // edges. Example with gap 8: marks at 2–4 and 10–11 merge because 10 - 4 = 6 is below 8,
    // giving one centre (2 + 11 + 1) / 2 = 7. With gap 5 they split into centres 3.5 and 11.
    std::vector<double> centres;
    int start = -1, last = -1;
    for (int i = 0; i < (int) marked.size(); ++i)
    {
        if (! marked[(size_t) i])
            continue;
        // A marked position at least `gap` past the previous mark closes the open run before
        // starting a new one.
        if (start >= 0 && i - last >= gap)
        {
            centres.push_back ((start + last + 1) * 0.5);
            start = -1;
        }
        if (start < 0)
            start = i;
        last = i;
    }
    // The last run has no later mark to close it, so it is closed here.
    if (start >= 0)
        centres.push_back ((start + last + 1) * 0.5);
    return centres;
}

// A log frequency axis spanning a factor of 1000 from 20 Hz, inset 10 units from each side of the
// display: 20 Hz maps to d.x + 10 and 20 kHz to d.x + d.w - 10.
double axisX (double hz)
{
    const Layout::Box d = Layout::display;
    return d.x + 10 + (d.w - 20) * std::log (hz / 20.0) / std::log (1000.0);
}

constexpr double inkLevel = 170.0;   // lettering is drawn in the warm dark grey, far below the panel's level
} // namespace

TEST (Artwork, EveryPictureHasItsSize)
{
    // Every embedded picture in one list, so a single loop checks each decoded size.
    std::vector<Embedded> all (std::begin (backgrounds), std::end (backgrounds));
    all.insert (all.end(), std::begin (orbs), std::end (orbs));
    all.insert (all.end(), { glowMask, closedMenu, openMenu, knobPointer });
    for (const auto& e : all)
    {
        SCOPED_TRACE (e.name);
        const auto image = load (e);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
    }
}

// A circle search (Hough) on the luminance gradient finds each dome's centre.
TEST (ArtworkBackground, KnobDomesAreCentredUnderTheKnobs)
{
    const auto& px = normalBackground();
    // The sum of absolute central differences across x and y; it is largest on the dome's rim.
    const auto gradient = [&] (int x, int y) { return std::abs (px.l (x + 1, y) - px.l (x - 1, y)) + std::abs (px.l (x, y + 1) - px.l (x, y - 1)); };

    for (const auto& knob : Layout::knobs)
    {
        // The knob's centre in background pixels, where the dome should lie.
        const double ex = scale * (knob.x + knob.w * 0.5), ey = scale * (knob.y + knob.h * 0.5);
        SCOPED_TRACE (juce::String (knob.x));
        double best = -1.0, bx = 0, by = 0, br = 0;
        // Tries every centre within 12 pixels of the expected one and every radius from 40 to 80.
        // That is 25 × 25 × 41 = 25,625 circles, each sampled at 180 points.
        for (int cy = (int) ey - 12; cy <= (int) ey + 12; ++cy)
            for (int cx = (int) ex - 12; cx <= (int) ex + 12; ++cx)
                for (int r = 40; r <= 80; r += 1)
                {
                    double sum = 0;
                    // 180 samples, one every 2 degrees around the circle.
                    for (int i = 0; i < 180; ++i)
                    {
                        const auto t = i * 2.0 * 3.14159265358979 / 180.0;
                        sum += gradient ((int) std::floor (cx + r * std::cos (t)), (int) std::floor (cy + r * std::sin (t)));
                    }
                    if (sum > best)
                    {
                        best = sum;
                        bx = cx;
                        by = cy;
                        br = r;
                    }
                }
        EXPECT_NEAR (bx, ex, 2.0);
        EXPECT_NEAR (by, ey, 2.0);
        // The best circle's mean gradient must exceed 10 luminance steps, or the winner is just
        // noise.
        EXPECT_GT (best / 180.0, 10.0) << "no clear dome rim (radius " << br << ")";
    }
}

TEST (ArtworkBackground, WellLiesUnderTheDisplayBounds)
{
    const auto& px = normalBackground();
    const Layout::Box d = Layout::display;

    // Across a row between the gain lettering, and down a column clear of the lettering.
    const int row = scale * (d.y + 60), column = scale * (d.x + 60);
    // Each threshold is the midpoint between a sample on the panel and a sample inside the well,
    // on the same row or column.
    const auto rowThreshold = (px.l (scale * 70, row) + px.l (scale * (d.x + 40), row)) * 0.5;
    const auto columnThreshold = (px.l (column, scale * (d.y - 10)) + px.l (column, scale * (d.y + 60))) * 0.5;
    // The thresholds mean something only if the panel is clearly lighter than the well.
    ASSERT_GT (px.l (scale * 70, row) - px.l (scale * (d.x + 40), row), 30.0) << "the well is not darker than the panel";

    // Walks from (x, y) by (dx, dy) to the first pixel darker than the threshold.
    const auto firstDarker = [&] (int x, int y, int dx, int dy, double threshold)
    {
        // Stops at the first pixel at or below the threshold, or one pixel short of the picture's
        // border.
        while (px.l (x, y) > threshold && x > 0 && y > 0 && x < px.w - 1 && y < px.h - 1)
        {
            x += dx;
            y += dy;
        }
        // Returns the coordinate along the walking direction: x for horizontal walks and y for
        // vertical ones.
        return dx != 0 ? x : y;
    };
    const auto left = firstDarker (scale * (d.x - 25), row, 1, 0, rowThreshold);
    const auto right = firstDarker (scale * (d.right() + 25), row, -1, 0, rowThreshold);
    const auto top = firstDarker (column, scale * (d.y - 12), 0, 1, columnThreshold);
    const auto bottom = firstDarker (column, scale * (d.bottom() + 5), 0, -1, columnThreshold);

    EXPECT_NEAR (left, scale * d.x, 3);
    // Walking inward from the right or from below stops on the last dark pixel, whose outer edge
    // is one further; hence the +1 before comparing with the display's right and bottom.
    EXPECT_NEAR (right + 1, scale * d.right(), 3);
    EXPECT_NEAR (top, scale * d.y, 3);
    EXPECT_NEAR (bottom + 1, scale * d.bottom(), 3);
}

namespace
{
// Centre and extent of the dark caret button in the top-right corner of a background, window coordinates.
struct DarkBlob { double cx, cy; int count; juce::Rectangle<int> bounds; };

// Collects opaque pixels (alpha above 200) darker than the threshold inside `area`. Their mean
// centre, taken at pixel centres, and their bounds are mapped to window coordinates with the given
// factors and offsets. The bounds are rounded outward with floor and ceil. When nothing matches,
// count is 0 and the centre and bounds stay zero, so callers assert on count first.
DarkBlob darkBlob (const Pixels& px, juce::Rectangle<int> area, double threshold, double toWindowX, double toWindowY, double offsetX, double offsetY)
{
    DarkBlob blob { 0, 0, 0, {} };
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (px.a (x, y) > 200 && px.l (x, y) < threshold)
            {
                blob.cx += x + 0.5;
                blob.cy += y + 0.5;
                ++blob.count;
                minX = std::min (minX, x); maxX = std::max (maxX, x);
                minY = std::min (minY, y); maxY = std::max (maxY, y);
            }
    if (blob.count > 0)
    {
        blob.cx = offsetX + blob.cx / blob.count * toWindowX;
        blob.cy = offsetY + blob.cy / blob.count * toWindowY;
        blob.bounds = juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (offsetX + minX * toWindowX), (int) std::floor (offsetY + minY * toWindowY),
                                                               (int) std::ceil (offsetX + (maxX + 1) * toWindowX), (int) std::ceil (offsetY + (maxY + 1) * toWindowY));
    }
    return blob;
}

DarkBlob backgroundCaret()
{
    // Scans the top-right strip of the normal background, from window x 540 to the right edge and
    // down to window y 150, converting with a fixed 0.5 per picture pixel.
    return darkBlob (normalBackground(), { scale * 540, 0, scale * (Layout::windowWidth - 540), scale * 150 }, 110.0, 0.5, 0.5, 0.0, 0.0);
}

// The menu's closed click area, offset by the menu's position, in window coordinates.
juce::Rectangle<int> closedClickAreaInWindow()
{
    const auto menu = Layout::presetMenuBounds (Layout::windowWidth);
    const auto a = Layout::presetMenuClosedArea;
    return { menu.x + a.x, menu.y + a.y, a.w, a.h };
}
} // namespace

TEST (ArtworkBackground, CaretButtonLiesUnderTheMenusClosedClickArea)
{
    const auto caret = backgroundCaret();
    const auto area = closedClickAreaInWindow();   // (604, 7) to (691, 95)
    ASSERT_GT (caret.count, 400);
    EXPECT_TRUE (area.contains (caret.bounds)) << caret.bounds.toString() << " not inside " << area.toString();
    EXPECT_TRUE (area.toFloat().reduced (10.0f).contains ((float) caret.cx, (float) caret.cy));
}

TEST (ArtworkBackground, LogoLiesUnderTheLogoLink)
{
    const auto& px = normalBackground();
    const auto link = Layout::logoBounds (Layout::windowWidth, Layout::windowHeight);   // (330, 30, 33, 85)

    // Ink between the panel's top and the knobs: the mark and the lettering.
    const auto mark = darkBlob (px, { scale * 250, scale * 37, scale * 194, scale * (link.y + 50 - 37) }, inkLevel, 0.5, 0.5, 0.0, 0.0);
    // The lettering band starts 50 units below the link's top and is 40 units tall; the mark is
    // everything between y 37 and that band.
    const auto lettering = darkBlob (px, { scale * 250, scale * (link.y + 50), scale * 194, scale * 40 }, inkLevel, 0.5, 0.5, 0.0, 0.0);
    ASSERT_GT (mark.count, 100);
    ASSERT_GT (lettering.count, 100);

    const auto linkArea = juce::Rectangle<int> (link.x, link.y, link.w, link.h);
    EXPECT_TRUE (linkArea.contains (mark.bounds)) << mark.bounds.toString();
    // The lettering must be centred on the link within one unit and lie inside it vertically.
    EXPECT_NEAR (lettering.bounds.toFloat().getCentreX(), link.x + link.w * 0.5, 1.0);
    EXPECT_GE (lettering.bounds.getY(), link.y);
    EXPECT_LE (lettering.bounds.getBottom(), link.y + link.h);
}

TEST (ArtworkBackground, FrequencyLetteringSitsAtTheAxisPositions)
{
    const auto& px = normalBackground();
    const Layout::Box d = Layout::display;
    // One flag per picture column, set where any row in the band under the display has ink.
    std::vector<bool> inkColumns ((size_t) (scale * Layout::windowWidth), false);
    for (int y = scale * (d.bottom() + 4); y < scale * (d.bottom() + 22); ++y)
        for (int x = scale * (d.x - 20); x < scale * (d.right() + 20); ++x)
            if (px.l (x, y) < inkLevel)
                inkColumns[(size_t) x] = true;

    // Gaps shorter than 8 picture pixels join the letters of one label into a single run, giving
    // one centre per label.
    const auto centres = runCentres (inkColumns, 8);
    const double hz[] { 30, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 18000 };
    // Exactly one label per frequency, so the centres pair with hz in order from left to right.
    ASSERT_EQ (centres.size(), std::size (hz));
    for (size_t i = 0; i < centres.size(); ++i)
    {
        SCOPED_TRACE (hz[i]);
        EXPECT_NEAR (centres[i] / scale, axisX (hz[i]), 1.5);
    }
}

TEST (ArtworkBackground, GainLetteringMarksTopMiddleAndBottomOfThePlot)
{
    const auto& px = normalBackground();
    const Layout::Box d = Layout::display;
    std::vector<bool> inkRows ((size_t) (scale * Layout::windowHeight), false);
    // One flag per picture row, for ink in the strip between the panel's left edge and the
    // display.
    for (int y = scale * (d.y - 8); y < scale * (d.bottom() + 8); ++y)
        for (int x = scale * (Layout::panel.x + 4); x < scale * d.x - 4; ++x)
            if (px.l (x, y) < inkLevel)
                inkRows[(size_t) y] = true;

    const auto centres = runCentres (inkRows, 8);
    // The same 10-unit inset as axisX, so the three labels mark the top, middle and bottom of the
    // plotted range.
    const double plotTop = d.y + 10, plotHeight = d.h - 20;
    const double expected[] { plotTop, plotTop + plotHeight * 0.5, plotTop + plotHeight };
    ASSERT_EQ (centres.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (centres[i] / scale, expected[i], 1.5);
}

// The four backgrounds differ only in the gain lettering and in the third knob's caption.
TEST (ArtworkBackground, VariantsDifferOnlyInGainLetteringAndThirdCaption)
{
    const Layout::Box d = Layout::display;
    const auto q = Layout::qKnob;
    // Both regions are in window units, with some margin around the lettering and under the third
    // knob.
    const juce::Rectangle<int> gainLettering (Layout::panel.x, d.y - 12, d.x - Layout::panel.x, d.h + 24);
    const juce::Rectangle<int> thirdCaption (q.x, q.bottom() - 4, q.w, 20);

    struct Case { int a, b; juce::Rectangle<int> where; };
    // The pairs are backgrounds 0 and 1, 0 and 2, 1 and 3, and 2 and 3, each with the only region
    // where that pair may differ.
    const Case cases[] { { 0, 1, gainLettering }, { 0, 2, thirdCaption }, { 1, 3, thirdCaption }, { 2, 3, gainLettering } };
    std::vector<juce::Image> images;
    for (const auto& e : backgrounds)
        images.push_back (load (e));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (backgrounds[c.a].name) + " vs " + backgrounds[c.b].name);
        juce::Rectangle<int> differing;
        bool any = false;
        // Compares every pixel and grows a box, in window units, around all the pixels that
        // differ.
        for (int y = 0; y < images[0].getHeight(); ++y)
            for (int x = 0; x < images[0].getWidth(); ++x)
                if (images[(size_t) c.a].getPixelAt (x, y) != images[(size_t) c.b].getPixelAt (x, y))
                {
                    // Integer division maps a picture pixel to the window unit that contains it.
                    const juce::Rectangle<int> p (x / scale, y / scale, 1, 1);
                    differing = any ? differing.getUnion (p) : p;
                    any = true;
                }
        // Each pair must differ somewhere, and all of the differences must fall inside the
        // expected region.
        ASSERT_TRUE (any);
        EXPECT_TRUE (c.where.contains (differing)) << differing.toString() << " not inside " << c.where.toString();
    }
}

// Along lines across the panel's edges and corners, the mask's silhouette starts where the
// background's panel does.
TEST (ArtworkMask, SilhouetteIsThePanelOfTheBackground)
{
    const Pixels mask (load (glowMask));
    const auto& bg = normalBackground();
    // The 609 × 539 mask is centred in the window; this offset turns mask coordinates into window
    // coordinates.
    const int offX = (Layout::windowWidth - 609) / 2, offY = (Layout::windowHeight - 539) / 2;

    struct Probe { double x, y, dx, dy; };   // mask coordinates, starting outside, heading in
    const double s = 1.0 / std::sqrt (2.0);
    // Four probes cross the edges and four cross the corners on unit diagonals, all starting a few
    // pixels outside the mask.
    const Probe probes[] {
        { -6, 270, 1, 0 }, { 614, 270, -1, 0 }, { 150, -6, 0, 1 }, { 304, 544, 0, -1 },
        { -4, -4, s, s }, { 612, -4, -s, s }, { -4, 542, s, -s }, { 612, 542, -s, -s },
    };
    for (const auto& p : probes)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        double maskEdge = -1, steepest = -1, panelEdge = -1;
        // Steps 0.5 mask units inward. maskEdge is the first step on a pixel with any alpha, and
        // panelEdge is the step where the background's luminance changes most along the probe.
        for (double t = 0; t < 30; t += 0.5)
        {
            const auto mx = p.x + p.dx * t, my = p.y + p.dy * t;
            const int ix = (int) std::floor (mx), iy = (int) std::floor (my);
            if (maskEdge < 0 && ix >= 0 && iy >= 0 && ix < mask.w && iy < mask.h && mask.a (ix, iy) > 0)
                maskEdge = t;
            // The search for the steepest step stops 2.5 units past the mask edge, so inner
            // details cannot win it.
            if (maskEdge >= 0 && t > maskEdge + 2.5)
                break;   // the panel's own details (caret, logo) lie further in

            const auto bx = scale * (mx + offX), by = scale * (my + offY);
            // The luminance difference between the background pixels one step ahead and one step
            // behind along the probe, in picture pixels.
            const auto step = std::abs (bg.l ((int) std::floor (bx + p.dx), (int) std::floor (by + p.dy)) - bg.l ((int) std::floor (bx - p.dx), (int) std::floor (by - p.dy)));
            if (step > steepest)
            {
                steepest = step;
                panelEdge = t;
            }
        }
        ASSERT_GE (maskEdge, 0.0);
        // The mask's first opaque pixel and the panel's sharpest edge must coincide within 1.5
        // units.
        EXPECT_NEAR (panelEdge, maskEdge, 1.5);
    }

    // Over the panel the alpha stays low but never zero; the corners outside it are empty.
    for (int y = 1; y < mask.h - 1; ++y)
        for (int x = 1; x < mask.w - 1; ++x)
        {
            // Only pixels whose whole 3 × 3 neighbourhood has alpha count as inside, so the soft
            // edge is left out.
            bool solid = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    solid = solid && mask.a (x + dx, y + dy) > 0;
            if (solid)
            {
                ASSERT_TRUE (mask.a (x, y) >= 50 && mask.a (x, y) <= 70) << x << ", " << y << ": " << mask.a (x, y);
            }
        }
    // The four corner pixels and points five pixels in from two of them.
    for (const auto& corner : { juce::Point<int> (0, 0), { 608, 0 }, { 0, 538 }, { 608, 538 }, { 5, 5 }, { 603, 533 } })
        EXPECT_EQ (mask.a (corner.x, corner.y), 0);
}

namespace
{
struct OrbShape { juce::Rectangle<int> solid; double shadowX, shadowY, r, g, b, lum; };

// Pixels with alpha 200 or more bound the solid disc, and only fully opaque ones add to the mean
// colour and luminance. Pixels with alpha from 1 to 199 form the shadow, whose centre is the
// alpha-weighted mean of their pixel centres.
OrbShape orbShape (const juce::Image& image)
{
    OrbShape shape {};
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, solidCount = 0;
    double shadowWeight = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() >= 200)
            {
                minX = std::min (minX, x); maxX = std::max (maxX, x);
                minY = std::min (minY, y); maxY = std::max (maxY, y);
                if (c.getAlpha() == 255)
                {
                    shape.r += c.getRed(); shape.g += c.getGreen(); shape.b += c.getBlue(); shape.lum += luminance (c);
                    ++solidCount;
                }
            }
            else if (c.getAlpha() > 0)
            {
                shape.shadowX += c.getAlpha() * (x + 0.5);
                shape.shadowY += c.getAlpha() * (y + 0.5);
                shadowWeight += c.getAlpha();
            }
        }
    // The disc's bounds, made exclusive on the right and bottom.
    shape.solid = juce::Rectangle<int>::leftTopRightBottom (minX, minY, maxX + 1, maxY + 1);
    shape.shadowX /= shadowWeight; shape.shadowY /= shadowWeight;
    shape.r /= solidCount; shape.g /= solidCount; shape.b /= solidCount; shape.lum /= solidCount;
    return shape;
}
} // namespace

TEST (ArtworkOrbs, RoundOrbNearTheTopLeftWithItsShadowToTheLowerRight)
{
    for (const auto& e : orbs)
    {
        SCOPED_TRACE (e.name);
        const auto shape = orbShape (load (e));
        // A disc 41 to 44 pixels across, whose top-left corner lies near (8, 3) of the 71 × 64
        // picture.
        EXPECT_GE (shape.solid.getWidth(), 41);
        EXPECT_LE (shape.solid.getWidth(), 44);
        EXPECT_GE (shape.solid.getHeight(), 41);
        EXPECT_LE (shape.solid.getHeight(), 44);
        EXPECT_NEAR (shape.solid.getX(), 8, 1.5);
        EXPECT_NEAR (shape.solid.getY(), 3, 1.5);
        // The shadow's centre must lie more than 2 pixels right of and below the disc's centre.
        EXPECT_GT (shape.shadowX, shape.solid.getCentreX() + 2);
        EXPECT_GT (shape.shadowY, shape.solid.getCentreY() + 2);
    }
}

TEST (ArtworkOrbs, TintsRunFromDarkBrownToLightBeige)
{
    std::vector<OrbShape> shapes;
    for (const auto& e : orbs)
        shapes.push_back (orbShape (load (e)));

    // The first six orbs are bands 1 to 6. Each must be warm, with red above blue by more than 20,
    // and each must be brighter than the band before it by more than 10 luminance.
    for (size_t band = 0; band < 6; ++band)
    {
        SCOPED_TRACE (orbs[band].name);
        EXPECT_GT (shapes[band].r - shapes[band].b, 20.0);   // warm
        if (band > 0)
        {
            EXPECT_GT (shapes[band].lum, shapes[band - 1].lum + 10.0);
        }
    }

    const auto& defaultOrb = shapes[6];   // orb_on_3: warm tan
    const auto& activeOrb = shapes[7];    // orb_shelf: light warm grey
    const auto& cutOffOrb = shapes[8];    // dark grey-brown
    // These compare the other three orbs, by warmth (red minus blue) and luminance, with the
    // default orb and with band 3.
    EXPECT_GT (defaultOrb.r - defaultOrb.b, 40.0);
    EXPECT_GT (activeOrb.lum, defaultOrb.lum + 20.0);
    EXPECT_LT (activeOrb.r - activeOrb.b, 25.0);
    EXPECT_LT (cutOffOrb.lum, shapes[2].lum);
    EXPECT_LT (cutOffOrb.r - cutOffOrb.b, 25.0);
}

TEST (ArtworkKnobPointer, LineOnTheLowerLeftDiagonalFromNearWhiteToMidGrey)
{
    const auto image = load (knobPointer);
    // The centre of the 111-pixel picture, in pixel-edge coordinates.
    const double c = 55.5;
    double sx = 0, sy = 0, sw = 0, nearest = 1e9, farthest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto a = image.getPixelAt (x, y).getAlpha(); a > 0)
            {
                // Alpha-weighted offsets from the centre; their mean gives the line's direction.
                sx += a * (x + 0.5 - c);
                sy += a * (y + 0.5 - c);
                sw += a;
                // Only pixels more than half opaque count toward the line's inner and outer
                // radius, so faint anti-aliasing is left out.
                if (a > 128)
                {
                    const auto r = std::hypot (x + 0.5 - c, y + 0.5 - c);
                    nearest = std::min (nearest, r);
                    farthest = std::max (farthest, r);
                }
            }
    // atan2(x, -y) measures clockwise from straight up, because picture y grows downward; 221
    // degrees points to the lower left.
    auto degrees = std::atan2 (sx / sw, -(sy / sw)) * 180.0 / 3.14159265358979;
    if (degrees < 0)
        degrees += 360.0;
    EXPECT_NEAR (degrees, 221.0, 3.0);
    EXPECT_NEAR (nearest, 17.0, 2.5);
    EXPECT_NEAR (farthest, 34.0, 2.5);

    const auto along = [&] (double r)
    {
        const auto t = 221.0 * 3.14159265358979 / 180.0;
        // Samples along the same bearing: x grows with sin and y with -cos, matching the atan2
        // convention above.
        return image.getPixelAt ((int) (c + r * std::sin (t)), (int) (c - r * std::cos (t)));
    };
    // Near the inner end the line is almost white, and near the outer end it is mid grey.
    EXPECT_GT (luminance (along (19.0)), 215.0);
    EXPECT_GT (luminance (along (32.0)), 110.0);
    EXPECT_LT (luminance (along (32.0)), 170.0);

    // Drawn at three quarters, the whole line stays on the knob's dome.
    EXPECT_LT (0.75 * farthest, Layout::knobDomeRadius - 3.0);
}

// The open list is drawn stretched into (530, 4, 181, 201) of the window: its labels must sit in
// the middle of the rows that clicks pick and the menu highlights, 31.5 high from y 7.75.
TEST (ArtworkMenu, OpenListLabelsSitInTheListRows)
{
    const auto image = load (openMenu);
    std::vector<bool> whiteRows ((size_t) image.getHeight(), false);
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Near-white opaque pixels mark label rows; every opaque pixel extends the list's
            // bounds.
            if (p.getAlpha() >= 200 && p.getRed() >= 240 && p.getGreen() >= 240 && p.getBlue() >= 240)
                whiteRows[(size_t) y] = true;
            if (p.getAlpha() >= 200)
            {
                minX = std::min (minX, x); maxX = std::max (maxX, x);
                minY = std::min (minY, y); maxY = std::max (maxY, y);
            }
        }

    // Maps a picture row into the window, where the 310-row picture is stretched to 201 units from
    // y 4: row 0 goes to 4 and row 310 to 205.
    const auto windowY = [] (double pictureY) { return 4.0 + pictureY * 201.0 / 310.0; };
    EXPECT_NEAR (minX, 35, 6);
    EXPECT_NEAR (maxX + 1, 193, 6);
    // The list's top and bottom must sit about 2 units outside the first row's top (7.75) and the
    // last row's bottom (7.75 + 5 × 31.5 = 165.25).
    EXPECT_NEAR (windowY (minY), 7.75 - 2.0, 1.5);   // a narrow rim around the rows
    EXPECT_NEAR (windowY (maxY + 1), 165.25 + 2.0, 1.5);

    // Gaps under 6 pixels join the lines of one label. The expected centres are 7.75 + 31.5 × (i +
    // 0.5), for example 23.5 for the first row and 55.0 for the second.
    const auto centres = runCentres (whiteRows, 6);
    const double rowCentres[] { 23.5, 55.0, 86.5, 118.0, 149.5 };
    ASSERT_EQ (centres.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (windowY (centres[i]), rowCentres[i], 2.0);
    }
}

TEST (ArtworkMenu, ClosedPictureShowsTheCaretWhereTheBackgroundHasIt)
{
    const Pixels closed (load (closedMenu));
    const auto area = closedClickAreaInWindow();
    // Maps the 115 × 118 closed picture into the click area by the area's size over the picture's,
    // plus the area's origin, so its caret can be compared with the background's in window
    // coordinates.
    const auto button = darkBlob (closed, { 0, 0, closed.w, closed.h }, 110.0, area.getWidth() / 115.0, area.getHeight() / 118.0, area.getX(), area.getY());
    const auto caret = backgroundCaret();
    ASSERT_GT (button.count, 200);
    EXPECT_NEAR (button.cx, caret.cx, 1.5);
    EXPECT_NEAR (button.cy, caret.cy, 1.5);
}

// Pictures of the window to look at: the panel with the knobs, some handles and the glow, and
// the same with the program list open.
TEST (ArtworkPreview, WritesPicturesOfTheWindow)
{
    const auto background = load (backgrounds[0]);
    juce::Image window (juce::Image::ARGB, Layout::windowWidth, Layout::windowHeight, true);
    {
        juce::Graphics g (window);
        // The fill colour goes down first, under the background picture.
        g.fillAll (juce::Colour (Layout::fillColourArgb));
        g.drawImage (background, window.getBounds().toFloat(), juce::RectanglePlacement::fillDestination);

        NeomorphicLookAndFeel lnf;
        juce::Slider slider;
        const float positions[] { 0.5f, 0.62f, 0.2f, 0.5f };
        for (int i = 0; i < 4; ++i)
        {
            const auto k = Layout::knobs[i];
            juce::Graphics::ScopedSaveState state (g);
            // Each knob is drawn at its own origin at a fixed slider position; the slider argument
            // only satisfies the look-and-feel's signature.
            g.setOrigin (k.x, k.y);
            lnf.drawRotarySlider (g, 0, 0, k.w, k.h, positions[i], 0.0f, 0.0f, slider);
        }

        const auto d = Layout::display;
        const double handles[][2] { { 60, 4 }, { 250, -6 }, { 1000, 9 }, { 3000, -3 }, { 8000, 5 }, { 14000, 0 } };
        for (size_t i = 0; i < 6; ++i)
        {
            const auto orb = load (orbs[i]);
            const auto x = (float) axisX (handles[i][0]) + 4.0f;
            // Gains from -18 to +18 dB fill the plot's height, with +18 at the top.
            const auto y = (float) (d.y + 10 + (d.h - 20) * (1.0 - (handles[i][1] + 18.0) / 36.0)) + 4.0f;
            // Each orb is drawn at about a third of its 71 × 64 size, with its top-left corner
            // truncated to a whole unit.
            g.drawImage (orb, juce::Rectangle<float> ((float) (int) (x - 71.0f / 3.0f / 2.0f), (float) (int) (y - 64.0f / 3.0f / 2.0f), 23.0f, 21.0f));
        }

        GlowOverlay glow (GlowSettings {});
        glow.setMask (load (glowMask));
        glow.setBounds (window.getBounds());
        // A pulse followed by 30 timer ticks moves the glow's animation on before it is painted
        // into the picture.
        glow.triggerPulse();
        glow.setSpotPosition (0.2f, 0.15f);
        for (int t = 0; t < 30; ++t)
            glow.timerCallback();
        glow.paintEntireComponent (g, false);
    }

    auto withMenu = window.createCopy();
    {
        juce::Graphics g (withMenu);
        // The open list goes into the same (530, 4, 181, 201) rectangle as in the menu test; the
        // filled rectangle covers the second row, 7.75 + 31.5 = 39.25 down.
        g.drawImage (load (openMenu), juce::Rectangle<float> (530.0f, 4.0f, 181.0f, 201.0f), juce::RectanglePlacement::stretchToFit);
        g.setColour (juce::Colour (0x595a3c28));
        g.fillRect (juce::Rectangle<float> (557.25f, 39.25f, 116.5f, 31.5f));
    }

    const juce::File dir (QUORREL_TEST_OUTPUT_DIR);
    dir.createDirectory();
    for (const auto& [name, image] : { std::pair { "artwork-window.png", window }, std::pair { "artwork-window-menu.png", withMenu } })
    {
        auto file = dir.getChildFile (name);
        // The old file is deleted first, because a FileOutputStream on an existing file appends to
        // it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
