#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EQEngineTestMaths.h"
#include "engine/EQResponseMeter.h"

using namespace enginetest;

namespace
{
using Points = std::vector<std::pair<float, float>>;

// Settings as the display hands them over; construction values of the engine.
struct Settings
{
    float gains[6] { 0, 0, 0, 0, 0, 0 };
    float freqs[6] { 75, 190, 490, 1200, 2900, 7000 };
    float qs[6] { 0.707f, 0.707f, 0.707f, 0.707f, 0.707f, 0.707f };
    bool shelves[6] { false, false, false, false, false, false };
    bool lowCutOn = false;
    float lowCutHz = 33, lowCutCode = 0.1f;
    bool highCutOn = false;
    float highCutHz = 16000, highCutCode = 0.1f;
};

Points measure (EQResponseMeter& meter, const Settings& s, float minHz = 20.0f, float maxHz = 20000.0f)
{
    meter.setParameters (s.gains, s.freqs, s.qs, s.shelves, s.lowCutOn, s.lowCutHz, s.lowCutCode,
                         s.highCutOn, s.highCutHz, s.highCutCode);
    return meter.getMagnitudeResponse (minHz, maxHz);
}

//==============================================================================
TEST (EQResponseMeter, IsEmptyUntilPreparedWithAPositiveRate)
{
    EQResponseMeter unprepared;
    EXPECT_TRUE (unprepared.getMagnitudeResponse (20.0f, 20000.0f).empty());

    for (const auto badRate : { 0.0, -44100.0 })
    {
        EQResponseMeter meter;
        meter.prepare (badRate);
        EXPECT_TRUE (measure (meter, {}).empty()) << badRate;
    }
}

TEST (EQResponseMeter, FlatSettingsReadZeroDecibelsOnFourHundredLogSpacedPoints)
{
    Settings nearlyFlat;
    nearlyFlat.gains[3] = 0.05f;   // below a tenth of a decibel a band is no band

    for (const auto& settings : { Settings {}, nearlyFlat })
    {
        EQResponseMeter meter;
        meter.prepare (48000.0);
        const auto points = measure (meter, settings);

        ASSERT_EQ (points.size(), 400u);
        EXPECT_GE (points.front().first, 20.0f);
        EXPECT_NEAR (points.front().first, 20.0f, 1.0e-3f);
        EXPECT_LE (points.back().first, 20000.0f);
        EXPECT_NEAR (points.back().first, 20000.0f, 0.05f);

        for (size_t j = 0; j < points.size(); ++j)
        {
            ASSERT_NEAR (points[j].second, 0.0f, 1.0e-4f) << j;

            if (j > 0)
            {
                ASSERT_NEAR (points[j].first / points[j - 1].first, std::pow (1000.0, 1.0 / 399.0), 1.0e-5) << j;
            }
        }
    }
}

// The curve is the engine's own response, overlap weighting and stacked cut stages included.
TEST (EQResponseMeter, CurveFollowsTheClosedFormResponse)
{
    constexpr double rate = 48000.0, cutQ = 1.414 / 2.0;
    Settings s;
    s.gains[2] = 6.0f;
    s.freqs[2] = 1000.0f;
    s.qs[2] = 1.5f;
    s.gains[4] = -4.0f;
    s.freqs[4] = 4000.0f;
    s.lowCutOn = true;
    s.lowCutHz = 60.0f;
    s.lowCutCode = 10.0f;   // six stages
    s.highCutOn = true;
    s.highCutHz = 14000.0f;
    s.highCutCode = 2.08f;  // two stages

    EQResponseMeter meter;
    meter.prepare (rate);
    const auto points = measure (meter, s);
    ASSERT_EQ (points.size(), 400u);

    const auto bell = peak (rate, 1000.0, 6.0, 1.5), dip = peak (rate, 4000.0, -4.0, 0.707);
    const auto lowCut = pass (true, rate, 60.0, cutQ), highCut = pass (false, rate, 14000.0, cutQ);

    for (const auto& [f, level] : points)
    {
        // The bands run in parallel on the low cut's output: their deviations from unity add up.
        const auto bands = std::abs (response (bell, f, rate) + response (dip, f, rate) - 1.0);
        const auto expected = toDb (bands * std::pow (magnitude (lowCut, f, rate), 6) * std::pow (magnitude (highCut, f, rate), 2));

        // Deep down the steep cut slopes the bins' linear interpolation bends the curve a little.
        if (expected > -30.0)
        {
            ASSERT_NEAR (level, expected, 0.05) << f << " Hz";
        }
    }
}

TEST (EQResponseMeter, MeasurementsDependOnlyOnTheCurrentSettings)
{
    Settings a, b;
    a.gains[1] = 9.0f;
    a.lowCutOn = true;
    a.lowCutHz = 200.0f;
    a.lowCutCode = 6.04f;
    b.gains[4] = -12.0f;
    b.shelves[5] = true;
    b.gains[5] = 6.0f;

    EQResponseMeter meter, fresh;
    meter.prepare (48000.0);
    fresh.prepare (48000.0);

    const auto first = measure (meter, a);
    EXPECT_EQ (measure (meter, a), first);

    // No glide from the settings before: the next measurement is what a fresh meter sees.
    EXPECT_EQ (measure (meter, b), measure (fresh, b));
    EXPECT_EQ (measure (meter, a), first);
}

// Above bin 16383 the curve interpolates towards the Nyquist bin and stays there.
TEST (EQResponseMeter, PointsPastTheTopBinReadTheNyquistLevel)
{
    constexpr double rate = 32000.0;
    Settings s;
    s.shelves[5] = true;
    s.gains[5] = 6.0f;
    s.freqs[5] = 5000.0f;

    EQResponseMeter meter;
    meter.prepare (rate);
    const auto points = measure (meter, s);
    ASSERT_EQ (points.size(), 400u);

    const auto shelfQ = (0.707 - 0.1) * 2.3 / 9.9 + 0.2;
    const auto nyquistDb = toDb (magnitude (shelf (false, rate, 5000.0, 6.0, shelfQ), rate / 2.0, rate));
    int pastTop = 0;

    for (const auto& [f, level] : points)
    {
        ASSERT_TRUE (std::isfinite (level));

        if (f >= 16000.0f)
        {
            ++pastTop;
            ASSERT_NEAR (level, nyquistDb, 0.01) << f << " Hz";
        }
    }

    EXPECT_GT (pastTop, 10);
}
} // namespace
