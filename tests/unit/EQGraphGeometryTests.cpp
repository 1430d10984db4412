/*
 * Checks how the display maps parameter values to handle positions, how its hit test chooses
 * between handles, and how it scales spectrum levels. Each case uses a fresh Display of the
 * editor's size. Position cases set a handle's frequency, and its gain for bands, then compare the
 * point within 0.01 px.
 */
#include "EQGraphTestSupport.h"

using namespace EQGraphTest;

namespace
{
// 485 x 217: plot 465 x 197 from (10, 10), 0 dB line at y 108.5.
struct PositionCase
{
    const char* name;
    int handle;
    float frequencyHz;
    float gainDb;
    bool extendedScale;
    float x, y;
};

const PositionCase positionCases[] {
    { "band at 1000 Hz, 0 dB", 4, 1000.0f, 0.0f, false, 277.34f, 108.5f },
    { "low cut at 25 Hz", 0, 25.0f, 0.0f, false, 31.02f, 108.5f },
    { "high cut at 16 kHz", 7, 16000.0f, 0.0f, false, 461.98f, 108.5f },
    { "band at 20 Hz", 1, 20.0f, 0.0f, false, 14.0f, 108.5f },
    { "band at 20 kHz", 6, 20000.0f, 0.0f, false, 479.0f, 108.5f },
    { "+12 dB on the 18 dB scale", 3, 1000.0f, 12.0f, false, 277.34f, 42.83f },
    { "-18 dB on the bottom edge", 2, 1000.0f, -18.0f, false, 277.34f, 207.0f },
    { "+24 dB on the 30 dB scale", 5, 1000.0f, 24.0f, true, 277.34f, 29.7f },
    { "+30 dB on the top edge of the 30 dB scale", 5, 1000.0f, 30.0f, true, 277.34f, 10.0f },
};
} // namespace

TEST (EQGraphGeometry, HandlePositionsFollowTheAxes)
{
    for (const auto& c : positionCases)
    {
        SCOPED_TRACE (c.name);
        Display d;
        d.graph->extendedScale = c.extendedScale;
        // Handles 0 and 7 are the cuts and take only a frequency; handles 1 to 6 are bands with
        // frequency and gain.
        if (c.handle == 0)
            d.set (ParamIDs::lowCutFreq, c.frequencyHz);
        else if (c.handle == 7)
            d.set (ParamIDs::highCutFreq, c.frequencyHz);
        else
        {
            d.set (ParamIDs::bandFreq (c.handle), c.frequencyHz);
            d.set (ParamIDs::bandGain (c.handle), c.gainDb);
        }

        const auto p = d.graph->getHandlePosition (c.handle);
        EXPECT_NEAR (p.x, c.x, 0.01f);
        EXPECT_NEAR (p.y, c.y, 0.01f);
    }
}

TEST (EQGraphGeometry, IndicesOutsideTheSchemeSitAtTheOrigin)
{
    Display d;
    // Indices -1, 8 and 100 all fall outside 0 to 7, and each must give the default (0, 0) point.
    for (int index : { -1, 8, 100 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (d.graph->getHandlePosition (index), juce::Point<float>());
    }
}

TEST (EQGraphGeometry, TinyDisplayCollapsesThePlotOntoTheMargin)
{
    Display d;
    // A 15 x 12 display leaves no room inside the 10 px margins, so the plot shrinks to nothing.
    // Every handle then sits at y 10 and x 10 plus its offset, whatever its gain.
    d.graph->setSize (15, 12);
    d.set (ParamIDs::band4Gain, 12.0f);
    EXPECT_EQ (d.graph->getHandlePosition (4), juce::Point<float> (14.0f, 10.0f));
    EXPECT_EQ (d.graph->getHandlePosition (0), juce::Point<float> (16.0f, 10.0f));
    EXPECT_EQ (d.graph->getHandlePosition (7), juce::Point<float> (12.0f, 10.0f));
}

TEST (EQGraphGeometry, HitTestPrefersCutsThenLowerBands)
{
    Display d;
    // Low cut at 25 Hz (x 31.02) and band 1 at 25 Hz (x 29.01), both on the 0 dB line.
    d.set (ParamIDs::band1Freq, 25.0f);
    // x 30 is 1.02 px from the low cut but only 0.99 px from band 1, so priority decides the
    // result, not the nearest handle.
    EXPECT_EQ (d.graph->findHandleAt ({ 30.0f, 108.5f }), 0);

    // High cut (x + 2) and band 6 (x + 4) at the same frequency.
    d.set (ParamIDs::band6Freq, 16000.0f);
    EXPECT_EQ (d.graph->findHandleAt ({ 461.0f, 108.5f }), 7);

    // Two bands on the same spot: the lower one wins.
    d.set (ParamIDs::band2Freq, 1000.0f);
    d.set (ParamIDs::band3Freq, 1000.0f);
    // Pressing exactly on band 3 still returns 2, because band 2 sits on the same point and lower
    // bands are checked first.
    EXPECT_EQ (d.graph->findHandleAt (d.graph->getHandlePosition (3)), 2);
}

TEST (EQGraphGeometry, HitRadiusIsStrictlyTenPixels)
{
    Display d;
    d.set (ParamIDs::band4Freq, 1000.0f);   // (277.34, 108.5), nothing else within 20 px
    const auto handle = d.graph->getHandlePosition (4);

    struct Case { float dy; int expected; };
    // A hit needs a distance strictly below 10 px: 9.99 px hits, while exactly 10 px above or
    // below misses.
    for (const auto& c : { Case { 0.0f, 4 }, Case { 9.99f, 4 }, Case { 10.0f, -1 }, Case { -10.0f, -1 }, Case { 30.0f, -1 } })
    {
        SCOPED_TRACE (c.dy);
        EXPECT_EQ (d.graph->findHandleAt (handle + juce::Point<float> (0.0f, c.dy)), c.expected);
    }
}

TEST (EQGraphGeometry, SpectrumLevelsUseTheTwoSlopeScale)
{
    struct Case { float db, proportion; };
    // The expectations fit two slopes clamped to 0..1. From −100 to −60 dB the slope is 0.00125
    // per dB, so −80 gives 0.975. Above −60 it is 0.002 per dB, so 0 dB gives 0.95 − 0.12 = 0.83.
    // −200 clamps to 1 and 1000 clamps to 0.
    const Case cases[] { { -200.0f, 1.0f }, { -100.0f, 1.0f }, { -80.0f, 0.975f }, { -60.0f, 0.95f },
                         { -10.0f, 0.85f }, { 0.0f, 0.83f }, { 60.0f, 0.71f }, { 1000.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        EXPECT_NEAR (EQGraphComponent::spectrumLevelToProportion (c.db), c.proportion, 1.0e-5f);
    }
}
