/*
 * Checks that SlopeCode turns any float into the stage count, 1 to 6, of its nearest code, where
 * each stage is worth 12 dB per octave. Values outside the codes, infinities and NaN all clamp to
 * an end. codeForStages must give back each code and must be a fixed point of snap.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/SlopeCode.h"

namespace
{
TEST (SlopeCode, CodesTurnIntoTheNearestStageCount)
{
    struct Case
    {
        float code;
        int stages;
    };

    // The codes run from 0.1 in steps of 1.98, so each halfway point sits 0.99 from its
    // neighbours; for example, 3.07 = (2.08 + 4.06) / 2.
    const Case cases[] = {
        // the codes themselves
        { 0.1f, 1 }, { 2.08f, 2 }, { 4.06f, 3 }, { 6.04f, 4 }, { 8.02f, 5 }, { 10.0f, 6 },
        // either side of each halfway point (1.09, 3.07, 5.05, 7.03, 9.01)
        { 1.08f, 1 }, { 1.10f, 2 }, { 3.06f, 2 }, { 3.08f, 3 }, { 5.04f, 3 }, { 5.06f, 4 },
        { 7.02f, 4 }, { 7.04f, 5 }, { 9.0f, 5 }, { 9.02f, 6 },
        // band Q values and the values outside the range
        { 0.707f, 1 }, { 1.5f, 2 }, { 0.0f, 1 }, { -3.0f, 1 }, { 10.5f, 6 }, { 1000.0f, 6 },
        { std::numeric_limits<float>::quiet_NaN(), 1 }, { -std::numeric_limits<float>::infinity(), 1 },
        { std::numeric_limits<float>::infinity(), 6 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SlopeCode::stagesForCode (c.code), c.stages) << "code " << c.code;
        // Each case also fixes the dB figure: 4.06 maps to 3 stages, which gives 36.
        EXPECT_EQ (SlopeCode::decibelsPerOctave (c.code), 12 * c.stages) << "code " << c.code;
    }
}

TEST (SlopeCode, EachStageCountHasOneCodeThatRoundTrips)
{
    const float codes[] = { 0.1f, 2.08f, 4.06f, 6.04f, 8.02f, 10.0f };

    for (int k = 1; k <= 6; ++k)
    {
        SCOPED_TRACE (k);
        const auto code = SlopeCode::codeForStages (k);
        EXPECT_NEAR (code, codes[k - 1], 1.0e-5f);
        EXPECT_EQ (SlopeCode::stagesForCode (code), k);
        EXPECT_EQ (SlopeCode::snap (code), code);
        // An offset of 0.9 stays inside the 0.99 half-gap, so the value must snap back to the same
        // code.
        EXPECT_EQ (SlopeCode::snap (code + 0.9f), code);
        EXPECT_EQ (SlopeCode::snap (code - 0.9f), code);
    }
}
} // namespace
