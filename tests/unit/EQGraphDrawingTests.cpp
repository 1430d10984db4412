/*
 * Checks how the EQ graph paints itself by drawing single layers or the whole component into
 * transparent images and testing individual pixels: alpha says whether something was drawn, and
 * exact colours say which picture was used. `renderLayer` calls one drawing member on an image the
 * size of the component, and helpers such as `anyPixel`, `painted`, `topPaintedRow` and
 * `xOfFrequency` turn that image into positions on the plot. Audio is pushed through
 * `processBlock` before painting so the analyser has something to show. Several tests compare the
 * editor's own graph, or a reused graph, with a freshly built `EQGraphComponent` to show that
 * cached state matches a clean draw.
 */
#include "EQGraphTestSupport.h"

#include "editor/PluginEditor.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace EQGraphTest;

namespace
{
constexpr float centreLineY = 108.5f;   // 0 dB line of the 485 x 217 display
// `halfPlotHeight` is half of the plot's 197 px height, and the plot runs from x = 10 to 475.
constexpr float plotLeft = 10.0f, plotWidth = 465.0f, halfPlotHeight = 98.5f;

// The 71 x 64 size matches the embedded orb pictures, so a solid picture replaces an orb without
// changing its size.
juce::Image solidPicture (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 71, 64, true);
    image.clear (image.getBounds(), colour);
    return image;
}

using Layer = void (EQGraphComponent::*) (juce::Graphics&, juce::Rectangle<float>);

// The image starts fully transparent, so every pixel with nonzero alpha afterwards was painted by
// the one layer under test.
juce::Image renderLayer (EQGraphComponent& graph, Layer layer, juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    juce::Graphics g (image);
    (graph.*layer) (g, area);
    return image;
}

// The plot's vertical centre, 10 + 197 / 2 = 108.5, is `centreLineY`.
const juce::Rectangle<float> plotArea { 10.0f, 10.0f, 465.0f, 197.0f };
// The spectrum area sits a little inside the plot and ends at y = 14 + 197 = 211.
const juce::Rectangle<float> spectrumArea { 11.5f, 14.0f, 462.0f, 197.0f };

// Returns at the first pixel with nonzero alpha, so a blank image costs a full scan.
bool anyPixel (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

// The coordinates are cut down to ints, so x = 461.05 tests column 461.
bool painted (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) x, (int) y).getAlpha() != 0;
}

/** Topmost row with paint in a column, or -1. */
int topPaintedRow (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() != 0)
            return y;
    return -1;
}

// Maps 20 Hz to `left` and 20 kHz to `left + width` on a log scale. For example, 1 kHz on the plot
// gives 10 + 465 * log(50) / log(1000) ≈ 273.3.
float xOfFrequency (float left, float width, double hz)
{
    return left + width * (float) (std::log (hz / 20.0) / std::log (1000.0));
}

// The phase carries over from one block to the next, so the blocks join into one unbroken sine.
// Both channels carry the same samples.
void pushSine (QUORRELAudioProcessor& processor, double hz, float amplitude, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = amplitude * (float) std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * hz / sampleRate;
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        processor.processBlock (buffer, midi);
    }
}
} // namespace

//==============================================================================
TEST (EQGraphDrawing, EmbeddedHandlePicturesAreOrbsOfTheSameSize)
{
    // All the embedded pictures, whether cut, default or band orbs, must be valid and share the 71
    // x 64 size.
    const auto pictures = EQGraphComponent::HandlePictures::embedded();
    std::vector<juce::Image> all { pictures.defaultOrb, pictures.cutOffOrb, pictures.cutOnOrb };
    all.insert (all.end(), pictures.bandOrbs.begin(), pictures.bandOrbs.end());
    for (size_t i = 0; i < all.size(); ++i)
    {
        // The trace records the index of the failing picture; `ASSERT_TRUE` ends the test before
        // the size checks read an invalid image.
        SCOPED_TRACE (i);
        ASSERT_TRUE (all[i].isValid());
        EXPECT_EQ (all[i].getWidth(), 71);
        EXPECT_EQ (all[i].getHeight(), 64);
    }
}

TEST (EQGraphDrawing, HandlePicturesAreDrawnAtAThirdBelowTheHandle)
{
    // Only band 4 has a picture; bands 5 and 6 inherit it, bands 1 to 3 and the cuts fall back.
    EQGraphComponent::HandlePictures pictures;
    const juce::Colour red (0xffff0000);
    // `bandOrbs` is zero-based, so index 3 is band 4.
    pictures.bandOrbs[3] = solidPicture (red);

    Display d;
    EQGraphComponent graph (d.processor, pictures);
    graph.setSize (displayWidth, displayHeight);
    d.set (ParamIDs::band4Freq, 1000.0f);

    const auto image = render (graph);
    saveForInspection (image, "eqgraph-fallback-handles.png");

    juce::Rectangle<int> redArea;
    // Collects the bounding box of every pure-red pixel inside a window around band 4's handle,
    // which sits at 1 kHz.
    for (int y = 60; y < 150; ++y)
        for (int x = 240; x < 315; ++x)
            if (image.getPixelAt (x, y) == red)
                redArea = redArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : redArea.getUnion ({ x, y, 1, 1 });
    // The expected 23 x 21 box is about a third of the 71 x 64 picture.
    EXPECT_EQ (redArea, juce::Rectangle<int> (265, 101, 23, 21));

    struct Expectation { int handle; juce::Colour colour; };
    const Expectation expectations[] { { 1, juce::Colour (0xffd2cdc7) }, { 2, juce::Colour (0xffd2cdc7) },
                                       { 3, juce::Colour (0xffd2cdc7) }, { 5, red }, { 6, red },
                                       { 0, juce::Colour (0xffb4d2c8) }, { 7, juce::Colour (0xffb4d2c8) } };
    for (const auto& e : expectations)
    {
        SCOPED_TRACE (e.handle);
        // Each colour is sampled 4 px below the handle's position, where the scaled picture is
        // drawn.
        const auto centre = graph.getHandlePosition (e.handle) + juce::Point<float> (0.0f, 4.0f);
        EXPECT_EQ (image.getPixelAt ((int) centre.x, (int) centre.y), e.colour);
    }
}

TEST (EQGraphDrawing, HandlePictureFollowsShelfAndCutState)
{
    EQGraphComponent::HandlePictures pictures;
    pictures.defaultOrb = solidPicture (juce::Colour (0xff101010));
    pictures.cutOffOrb = solidPicture (juce::Colour (0xff202020));
    pictures.cutOnOrb = solidPicture (juce::Colour (0xff303030));
    // Band i gets red 0x40 + i, so `bandColour` below maps band 1 to 0x40 and band 6 to 0x45.
    for (int i = 0; i < 6; ++i)
        pictures.bandOrbs[(size_t) i] = solidPicture (juce::Colour ((juce::uint8) (0x40 + i), 0x80, 0x80));

    Display d;
    EQGraphComponent graph (d.processor, pictures);
    graph.setSize (displayWidth, displayHeight);

    const auto colourAt = [&graph] (const juce::Image& image, int handle)
    {
        const auto centre = graph.getHandlePosition (handle) + juce::Point<float> (0.0f, 4.0f);
        return image.getPixelAt ((int) centre.x, (int) centre.y);
    };
    const auto bandColour = [] (int band) { return juce::Colour ((juce::uint8) (0x40 + band - 1), 0x80, 0x80); };

    struct Case { const char* name; bool band1Shelf, band6Shelf, lowCutOn, highCutOn; };
    const Case cases[] { { "defaults", false, false, false, false },
                         { "shelves and cuts on", true, true, true, true },
                         { "back to bells, cuts off", false, false, false, false } };
    // One graph is reused across the cases, and the last case undoes the second, so a picture left
    // over from an earlier state would show up as a wrong colour.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        d.processor.band1IsShelf = c.band1Shelf;
        d.processor.band6IsShelf = c.band6Shelf;
        d.set (ParamIDs::lowCutEnabled, c.lowCutOn ? 1.0f : 0.0f);
        d.set (ParamIDs::highCutEnabled, c.highCutOn ? 1.0f : 0.0f);
        const auto image = render (graph);

        // A shelving band 1 or band 6 must show the cut-on picture instead of its own band orb.
        EXPECT_EQ (colourAt (image, 1), c.band1Shelf ? pictures.cutOnOrb.getPixelAt (0, 0) : bandColour (1));
        EXPECT_EQ (colourAt (image, 6), c.band6Shelf ? pictures.cutOnOrb.getPixelAt (0, 0) : bandColour (6));
        for (int band = 2; band <= 5; ++band)
            EXPECT_EQ (colourAt (image, band), bandColour (band));
        // Handles 0 and 7 are the low and high cuts. They show the cut-on picture when enabled and
        // the cut-off picture otherwise.
        EXPECT_EQ (colourAt (image, 0), c.lowCutOn ? juce::Colour (0xff303030) : juce::Colour (0xff202020));
        EXPECT_EQ (colourAt (image, 7), c.highCutOn ? juce::Colour (0xff303030) : juce::Colour (0xff202020));
    }
}

//==============================================================================
TEST (EQGraphDrawing, FlatSpectrumIsALineAtItsLevel)
{
    Display d;
    std::vector<float> levels;
    d.processor.outputAnalyser.getSpectrum (levels);
    ASSERT_FALSE (levels.empty());
    const auto level = levels[1];   // a silent analyser reads the same level in every bin
    // The formula below holds only below -60 dB. For example, -100 dB gives y = 14 + 197 = 211,
    // the area's bottom, and -60 dB gives 14 + 197 * 0.95 ≈ 201.2.
    ASSERT_LT (level, -60.0f);

    // Below -60 dB the bottom 5 % of the height spans 40 dB.
    const auto y = 14.0f + 197.0f * (1.0f - (level + 100.0f) * 0.05f / 40.0f);
    const auto image = renderLayer (*d.graph, &EQGraphComponent::drawSpectrum, spectrumArea);

    // The spectrum must be filled from one row above the line down to the bottom at 211; nothing
    // may be painted above it.
    for (int row = 0; row < image.getHeight(); ++row)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (image.getPixelAt (x, row).getAlpha() != 0)
            {
                ASSERT_TRUE (row >= (int) y - 1 && row <= 211) << x << ", " << row;
            }
        }
    // The checks sample both ends and the middle of the 11.5 to 473.5 span, so the line must cross
    // the whole width.
    for (float x : { 12.0f, 100.0f, 400.0f, 472.0f })
        EXPECT_TRUE (painted (image, x, y)) << x;
}

TEST (EQGraphDrawing, SpectrumIsSkippedWithoutASampleRate)
{
    Display d (false);
    // A display constructed with `false` must leave the spectrum layer completely transparent.
    EXPECT_FALSE (anyPixel (renderLayer (*d.graph, &EQGraphComponent::drawSpectrum, spectrumArea)));
}

TEST (EQGraphDrawing, SpectrumPeaksAtTheSignalFrequency)
{
    Display d;
    pushSine (d.processor, 1000.0, 0.5f, 60);
    const auto image = renderLayer (*d.graph, &EQGraphComponent::drawSpectrum, spectrumArea);

    // `peakRow` starts below the image, so the first painted column always becomes the first peak.
    int peakX = -1, peakRow = image.getHeight();
    for (int x = 12; x < 473; ++x)
    {
        const auto row = topPaintedRow (image, x);
        // The strict `<` keeps the leftmost column among equally high ones.
        if (row >= 0 && row < peakRow)
        {
            peakRow = row;
            peakX = x;
        }
    }
    // 1 kHz on the spectrum area maps to 11.5 + 462 * log(50) / log(1000) ≈ 273.1, and the peak
    // may be off by up to 4 columns.
    EXPECT_NEAR ((float) peakX, xOfFrequency (11.5f, 462.0f, 1000.0), 4.0f);
    // Ten rows are 25 dB on the upper part of the scale.
    EXPECT_LT (peakRow, topPaintedRow (image, (int) xOfFrequency (11.5f, 462.0f, 100.0)) - 10);
}

//==============================================================================
TEST (EQGraphDrawing, ToneWedgeAppearsOnlyAwayFromNeutral)
{
    // Set through the parameter, so the values are the ones the tree stores (0.49 reads 0.48999998).
    Display d;
    // The same display is reused, so each case only changes the tone. Values within 0.01 of 0.5
    // draw nothing, while 0.52 and 0.48 draw.
    struct Case { float tone; bool drawn; };
    for (const auto& c : { Case { 0.5f, false }, Case { 0.49f, false }, Case { 0.51f, false }, Case { 0.52f, true }, Case { 0.48f, true } })
    {
        SCOPED_TRACE (c.tone);
        d.set (ParamIDs::tone, c.tone);
        EXPECT_EQ (anyPixel (renderLayer (*d.graph, &EQGraphComponent::drawToneTilt, plotArea)), c.drawn);
    }
}

TEST (EQGraphDrawing, ToneWedgeRisesAtTheEndTheFilterLifts)
{
    Display d;
    // The sample columns are nearLeft = 10 + 0.03 * 465 ≈ 23.95, which is column 23, and nearRight
    // ≈ 461.05, which is column 461.
    const auto nearLeft = plotLeft + 0.03f * plotWidth, nearRight = plotLeft + 0.97f * plotWidth;
    // At tone 1 the ends lie 6 / 18 of half the plot height from the line, on either scale.
    const auto reach = 6.0f / 18.0f * halfPlotHeight * 0.94f;

    struct Case { float tone; bool extended; float rightEndSign; };
    for (const auto& c : { Case { 1.0f, false, -1.0f }, Case { 1.0f, true, -1.0f }, Case { 0.0f, false, 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.tone) + (c.extended ? " extended" : ""));
        d.set (ParamIDs::tone, c.tone);
        d.graph->extendedScale = c.extended;
        const auto image = renderLayer (*d.graph, &EQGraphComponent::drawToneTilt, plotArea);

        // Brighter lifts the right end above the line (smaller y) and lowers the left end.
        EXPECT_TRUE (painted (image, nearRight, centreLineY + c.rightEndSign * (reach - 1.5f)));
        // `reach` works out to 6 / 18 * 98.5 * 0.94 ≈ 30.9. At tone 1 the right end must be
        // painted at row 79 (108.5 - 29.4) and must be blank at row 75, so the wedge ends near its
        // reach on both scales.
        EXPECT_FALSE (painted (image, nearRight, centreLineY + c.rightEndSign * (reach + 2.5f)));
        // Three rows past the line on the opposite side stay blank, so the wedge lies on one side
        // of the line at each end.
        EXPECT_FALSE (painted (image, nearRight, centreLineY - c.rightEndSign * 3.0f));
        EXPECT_TRUE (painted (image, nearLeft, centreLineY - c.rightEndSign * (reach - 1.5f)));
        EXPECT_FALSE (painted (image, nearLeft, centreLineY + c.rightEndSign * 3.0f));
        // Ten rows in from the line, inside the wedge, the fill has the fixed partial alpha 0x4c.
        EXPECT_EQ (image.getPixelAt ((int) nearRight, (int) (centreLineY + c.rightEndSign * 10.0f)).getAlpha(), 0x4c);
    }
}

//==============================================================================
TEST (EQGraphDrawing, CurveHeightFollowsTheScale)
{
    Display d;
    d.set (ParamIDs::band4Gain, 12.0f);
    // 960 Hz maps to 10 + 465 * log(48) / log(1000) ≈ 270.6, which is column 270, near band 4's 1
    // kHz peak.
    const auto column = (int) xOfFrequency (plotLeft, plotWidth, 960.0);

    // Measures the peak as the distance from the 0 dB line up to the topmost painted row in that
    // column.
    const auto peakHeight = [&] (bool extended)
    {
        d.graph->extendedScale = extended;
        const auto image = renderLayer (*d.graph, &EQGraphComponent::drawResponseCurve, plotArea);
        return centreLineY - (float) topPaintedRow (image, column);
    };

    const auto normal = peakHeight (false), extended = peakHeight (true);
    // On the normal scale, half the plot height is 18 dB, so +12 dB should rise about 65.7 px,
    // within about 8.2 px.
    EXPECT_NEAR (normal, 12.0f / 18.0f * halfPlotHeight, 1.5f / 18.0f * halfPlotHeight);
    // The extended scale should draw the same gain 18 / 30 as high, as if half the height spans 30
    // dB there.
    EXPECT_NEAR (extended / normal, 18.0f / 30.0f, 0.03f);
}

// The curve is measured at the processor's rate: from the first prepareToPlay on, also for a
// window opened before it, and again after the host changes the rate.
TEST (EQGraphDrawing, CurveFollowsTheProcessorsRateFromBeforeTheFirstPrepareOn)
{
    QUORRELAudioProcessor processor;
    ParameterAccess::write (processor.apvts, ParamIDs::band4Gain, 12.0f);
    ParameterAccess::write (processor.apvts, ParamIDs::band6Freq, 15000.0f);
    ParameterAccess::write (processor.apvts, ParamIDs::band6Gain, 12.0f);
    QUORRELAudioProcessorEditor editor (processor);
    auto& graph = editor.eqGraph;
    // The editor sizes its graph to the display width on construction, before any prepareToPlay.
    ASSERT_EQ (graph.getWidth(), displayWidth);
    const auto curve = [] (EQGraphComponent& g) { return renderLayer (g, &EQGraphComponent::drawResponseCurve, plotArea); };

    // No rate yet: only the 0 dB line.
    const auto unprepared = curve (graph);
    for (int y = 0; y < unprepared.getHeight(); ++y)
        for (int x = 0; x < unprepared.getWidth(); ++x)
            if (unprepared.getPixelAt (x, y).getAlpha() != 0)
            {
                // The 0 dB line at y = 108.5 paints only row 108 when there is no rate.
                ASSERT_EQ (y, 108) << x;
            }

    std::vector<juce::Image> curves;
    // Each rate is set on the processor before prepareToPlay. The editor's graph, made before any
    // rate, must then draw exactly what a new graph draws.
    for (const double rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);

        curves.push_back (curve (graph));
        EQGraphComponent fresh (processor);
        fresh.setSize (displayWidth, displayHeight);
        EXPECT_TRUE (sameImages (curves.back(), curve (fresh)));
        // The +12 dB peak at 960 Hz must be drawn between rows 0 and 99, above the 0 dB line.
        EXPECT_GE (topPaintedRow (curves.back(), (int) xOfFrequency (plotLeft, plotWidth, 960.0)), 0);
        EXPECT_LT (topPaintedRow (curves.back(), (int) xOfFrequency (plotLeft, plotWidth, 960.0)), 100);
    }
    // Band 6 at 15 kHz is what makes the two rates draw differently.
    EXPECT_FALSE (sameImages (curves[0], curves[1]));   // the two rates draw apart near 20 kHz
}

TEST (EQGraphDrawing, CutSlopeIsReadFromItsCodeWithTheEngineRounding)
{
    Display d;
    d.set (ParamIDs::lowCutEnabled, 1.0f);
    d.set (ParamIDs::lowCutFreq, 200.0f);

    const auto curveWithCode = [&] (float code)
    {
        // `bandQ[0]` holds the low cut's slope code, which selects the number of stages.
        d.processor.bandQ[0] = code;
        return renderLayer (*d.graph, &EQGraphComponent::drawResponseCurve, plotArea);
    };

    const auto oneStage = curveWithCode (0.1f);
    const auto twoStages = curveWithCode (2.08f);
    ASSERT_FALSE (sameImages (oneStage, twoStages));

    // 1.75 lies nearer to 2.08 than to 0.1; 0.707 (the default) nearer to 0.1.
    EXPECT_TRUE (sameImages (curveWithCode (1.75f), twoStages));
    EXPECT_TRUE (sameImages (curveWithCode (0.707f), oneStage));
    // A negative code draws like one stage, and any code above 10 must draw like 10.
    EXPECT_TRUE (sameImages (curveWithCode (-3.0f), oneStage));
    EXPECT_TRUE (sameImages (curveWithCode (25.0f), curveWithCode (10.0f)));
}

// The selected element is drawn from the global trio, as it plays: exactly as if its own values
// held the trio. A selected cut changes no band.
TEST (EQGraphDrawing, SelectedElementIsDrawnFromTheGlobalTrio)
{
    struct Case
    {
        const char* name;
        int element;
        float trioGain, trioFreq, trioQ;
        // Sets the element's own values to what the trio produces when played, so the two displays
        // should match pixel for pixel.
        std::function<void (Display&)> ownValuesAsPlayed;
    };
    // A cut's corner beyond its range is drawn where the cut stops.
    const Case cases[] {
        { "band 3", 3, 9.0f, 700.0f, 4.0f, [] (Display& x) { x.set (ParamIDs::band3Gain, 9.0f); x.set (ParamIDs::band3Freq, 700.0f);
                                                             x.set (ParamIDs::qGlobal, 4.0f);   // 4 as that parameter holds it
                                                             // Band 3's Q is read back from the stored parameter,
                                                             // so both displays use the same rounded value.
                                                             x.processor.bandQ[3] = x.get (ParamIDs::qGlobal); } },
        { "low cut", 0, 9.0f, 900.0f, 10.0f, [] (Display& x) { x.set (ParamIDs::lowCutFreq, 500.0f); x.processor.bandQ[0] = 10.0f; } },
        { "high cut", 7, 9.0f, 400.0f, 8.02f, [] (Display& x) { x.set (ParamIDs::highCutFreq, 1000.0f); x.processor.bandQ[7] = 8.02f; } },
    };

    const auto curve = [] (Display& x) { return renderLayer (*x.graph, &EQGraphComponent::drawResponseCurve, plotArea); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both displays enable both cuts and lower band 2, so a selected element that moved any
        // other band would break the comparison.
        Display asPlayed, selected;
        for (auto* x : { &asPlayed, &selected })
        {
            x->set (ParamIDs::lowCutEnabled, 1.0f);
            x->set (ParamIDs::highCutEnabled, 1.0f);
            x->set (ParamIDs::band2Gain, -6.0f);
        }

        // For the cuts, a trio frequency of 900 Hz draws like a low cut at 500 Hz, and 400 Hz like
        // a high cut at 1 kHz. The trio gain is not set on the cut side.
        c.ownValuesAsPlayed (asPlayed);
        selected.set (ParamIDs::gainGlobal, c.trioGain);
        selected.set (ParamIDs::freqGlobal, c.trioFreq);
        selected.set (ParamIDs::qGlobal, c.trioQ);
        selected.processor.selectedBand = c.element;

        EXPECT_TRUE (sameImages (curve (selected), curve (asPlayed)));
        // The selected element's handle must sit where its played values would put it.
        EXPECT_EQ (selected.graph->getHandlePosition (c.element), asPlayed.graph->getHandlePosition (c.element));
    }
}

TEST (EQGraphDrawing, ReusedMeasurementDrawsWhatAFreshDisplayDraws)
{
    Display d;
    struct Change { const char* name; std::function<void (Display&)> apply; };
    const Change changes[] {
        { "band gain", [] (Display& x) { x.set (ParamIDs::band2Gain, 7.5f); } },
        { "band frequency", [] (Display& x) { x.set (ParamIDs::band2Freq, 300.0f); } },
        { "band Q", [] (Display& x) { x.processor.bandQ[2] = 3.0f; } },
        { "band 1 gain", [] (Display& x) { x.set (ParamIDs::band1Gain, -6.0f); } },
        { "shelf alone", [] (Display& x) { x.processor.band1IsShelf = true; } },
        { "low cut on", [] (Display& x) { x.set (ParamIDs::lowCutEnabled, 1.0f); } },
        { "low cut slope", [] (Display& x) { x.processor.bandQ[0] = 8.02f; } },
        { "high cut on and moved", [] (Display& x) { x.set (ParamIDs::highCutEnabled, 1.0f); x.set (ParamIDs::highCutFreq, 5000.0f); } },
        { "selection", [] (Display& x) { x.processor.selectedBand = 2; x.set (ParamIDs::qGlobal, 0.3f); } },
        { "nothing", [] (Display&) {} },
    };

    // The first render fills whatever the graph keeps between paints. Each change below is then
    // applied on top of all the earlier ones.
    render (*d.graph);
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        c.apply (d);
        const auto reused = render (*d.graph);
        EQGraphComponent fresh (d.processor);
        fresh.setSize (displayWidth, displayHeight);
        // A fresh graph on the same processor has no earlier state, so any stale reuse shows up as
        // a mismatch. The "nothing" case repaints with no change at all.
        EXPECT_TRUE (sameImages (reused, render (fresh)));
    }
}

//==============================================================================
// Not a check: leaves pictures of a busy display in the test output for people to look at.
TEST (EQGraphDrawing, BusyDisplayPicture)
{
    Display d;
    d.set (ParamIDs::band2Gain, 9.0f);
    d.set (ParamIDs::band5Gain, -7.0f);
    d.set (ParamIDs::band4Gain, 4.0f);
    d.set (ParamIDs::lowCutEnabled, 1.0f);
    d.set (ParamIDs::lowCutFreq, 40.0f);
    d.processor.bandQ[0] = 4.06f;
    d.set (ParamIDs::tone, 0.8f);

    // The fixed seed makes the noise, and therefore the saved pictures, the same on every run.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 80 blocks of noise at 0.2 amplitude fill the analyser before painting.
    for (int b = 0; b < 80; ++b)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = 0.2f * (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        d.processor.processBlock (buffer, midi);
    }

    // The full component is painted on an opaque background, once for each scale.
    for (bool extended : { false, true })
    {
        d.graph->extendedScale = extended;
        juce::Image image (juce::Image::ARGB, displayWidth, displayHeight, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff8c8680));   // stands in for the editor's display well
            d.graph->paint (g);
        }
        saveForInspection (image, extended ? "eqgraph-busy-extended.png" : "eqgraph-busy.png");
    }
}

// A host rate that is no rate runs every stage at the fallback rate; the curve is drawn at the
// rate that plays, as it would be for a host that announced that rate itself.
TEST (EQGraphDrawing, CurveIsDrawnAtTheRateThatPlaysWhenTheHostsRateIsNoRate)
{
    // Each call builds a new processor and graph, so the rate from prepareToPlay is the only thing
    // that differs between calls.
    const auto curveAfterPrepare = [] (double hostRate)
    {
        QUORRELAudioProcessor processor;
        ParameterAccess::write (processor.apvts, ParamIDs::band6Freq, 15000.0f);
        ParameterAccess::write (processor.apvts, ParamIDs::band6Gain, 12.0f);
        processor.setRateAndBufferSizeDetails (hostRate, 512);
        processor.prepareToPlay (hostRate, 512);

        EQGraphComponent graph (processor);
        graph.setSize (displayWidth, displayHeight);
        return renderLayer (graph, &EQGraphComponent::drawResponseCurve, plotArea);
    };

    const auto atFallback = curveAfterPrepare (44100.0);
    // At 44100 Hz the +12 dB peak at 15 kHz, which is column 10 + 465 * log(750) / log(1000) ≈
    // 455.6, must be drawn between rows 0 and 99.
    ASSERT_GE (topPaintedRow (atFallback, (int) xOfFrequency (plotLeft, plotWidth, 15000.0)), 0);
    ASSERT_LT (topPaintedRow (atFallback, (int) xOfFrequency (plotLeft, plotWidth, 15000.0)), 100);

    // A zero, a negative or a NaN host rate must each draw exactly the 44100 Hz curve.
    for (const double noRate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (noRate);
        EXPECT_TRUE (sameImages (curveAfterPrepare (noRate), atFallback));
    }
}
