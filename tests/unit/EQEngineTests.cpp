/*
 * Tests the EQ engine through its public fields, its block processing and its coefficient getters,
 * checking results against the closed-form designs and the impulse-response transform in
 * EQEngineTestMaths. Each test writes settings with apply, then calls settle so prepare and reset
 * see them. Audio runs through process, which wraps slices of the test's own channel vectors in a
 * juce::AudioBuffer, so the engine filters them in place. Results are checked three ways: as exact
 * coefficient sets, as bit patterns of samples, or as dB levels measured from a 65536-sample
 * impulse response.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <limits>
#include <vector>

#include "EQEngineTestMaths.h"
#include "engine/EQEngine.h"

using namespace enginetest;

namespace
{
// Default sample rate for settle, for the reference designs and for every response measurement.
constexpr double rate = 48000.0;
// Each cut stage divides sin w by 1.414, i.e. alpha = sin w / (2 Q) with Q = 0.707.
constexpr double cutQ = 1.414 / 2.0;
// The codes of 1 to 6 cut stages as they travel in the parameters.
constexpr float slopeCodes[] = { 0.1f, 2.08f, 4.06f, 6.04f, 8.02f, 10.0f };

using Channels = std::vector<std::vector<float>>;

// One band's settings. index selects the slot in the engine's per-band arrays. In
// expectedResponse, shelf means a low shelf on band 0 and a high shelf on any other band.
struct Band
{
    int index;
    float gainDb, freqHz, q;
    bool shelf = false;
};

// A cut's settings. stages must be 1 to 6, because apply uses it to index slopeCodes.
struct Cut
{
    bool enabled = false;
    float freqHz = 1000.0f;
    int stages = 1;
};

// Only the listed bands are written; all other bands keep whatever they held. Both cuts are always
// written, so omitting a Cut turns that cut off and sets its code to slopeCodes[0].
void apply (EQEngine& engine, const std::vector<Band>& bands, Cut lowCut = {}, Cut highCut = {})
{
    for (const auto& b : bands)
    {
        engine.gain[b.index] = b.gainDb;
        engine.freq[b.index] = b.freqHz;
        engine.q[b.index] = b.q;
        engine.isShelf[b.index] = b.shelf;
    }

    engine.lowCutEnabled = lowCut.enabled;
    engine.lowCutFreq = lowCut.freqHz;
    engine.lowCutQ = slopeCodes[lowCut.stages - 1];
    engine.highCutEnabled = highCut.enabled;
    engine.highCutFreq = highCut.freqHz;
    engine.highCutQ = slopeCodes[highCut.stages - 1];
}

// Prepared after the fields are written, so the first block uses them without a glide.
void settle (EQEngine& engine, double sampleRate = rate)
{
    engine.prepare (sampleRate);
    // After this, the engine behaves like a fresh one on the next block; the reset check at the
    // end of the switch-off test relies on this.
    engine.reset();
}

// The buffer points into the vectors at the offset start and copies nothing, so the output
// replaces the input in place. It can hold at most 8 channels, and start + numSamples must stay
// inside each vector.
void process (EQEngine& engine, Channels& channels, int start, int numSamples)
{
    std::array<float*, 8> pointers {};

    for (size_t c = 0; c < channels.size(); ++c)
        pointers[c] = channels[c].data() + start;

    juce::AudioBuffer<float> view (pointers.data(), (int) channels.size(), numSamples);
    engine.process (view);
}

// A unit impulse on one channel, run in blocks. With the defaults that is 16 blocks of 4096
// samples; if length is not a multiple of blockSize, the last block is shorter.
std::vector<float> impulseResponse (EQEngine& engine, int length = 1 << 16, int blockSize = 4096)
{
    Channels h { std::vector<float> ((size_t) length, 0.0f) };
    h[0][0] = 1.0f;

    for (int start = 0; start < length; start += blockSize)
        process (engine, h, start, std::min (blockSize, length - start));

    return h[0];
}

// Uniform values in [-1, 1). Equal seeds give equal sequences, so two calls with the same seed
// give identical channels.
std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) length);

    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;

    return v;
}

// Copies the engine's coefficients into the reference type, so magnitude() can evaluate the
// engine's own design.
Biquad toBiquad (const EQEngine::Coefficients& c) { return { c.b0, c.b1, c.b2, c.a1, c.a2 }; }

// Compares the bit patterns, so +0 and -0 count as different, and NaNs are compared exactly
// instead of never being equal.
uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// Exact test for the pass-through set b0 = 1 with the other four at 0; no tolerance.
bool isUnity (const EQEngine::Coefficients& c)
{
    return c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
}

// Exact equality of all five coefficients, used to detect the sample where a ramp has fully
// arrived.
bool sameCoefficients (const EQEngine::Coefficients& a, const EQEngine::Coefficients& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// A direct-form-I biquad in double precision with its own memories. Use one instance per section
// in a series chain, and start from zero.
struct ReferenceSection
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Computes y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, then shifts the two input and two output
    // memories by one sample.
    double run (const Biquad& c, double x)
    {
        const auto y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

//==============================================================================
// The ramp is given in single precision: floor (rate * 0.019999999552965164) samples.
struct RampCase
{
    double sampleRate;
    // Worked values: 48000 x 0.019999999552965164 = 959.99998, which floors to 959; 44100 gives
    // 881, and 96000 gives 1919.
    int expectedSamples;
};

// Names each instance by its rate instead of a byte dump.
void PrintTo (const RampCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

class RampLength : public ::testing::TestWithParam<RampCase> {};

TEST_P (RampLength, GainReachesItsTargetAfterExactlyTheRampLength)
{
    const auto [sampleRate, expected] = GetParam();

    EQEngine engine;
    settle (engine, sampleRate);
    EXPECT_EQ (engine.getRampLengthSamples(), expected);

    // The gain is written before settle, so this engine has no glide. Its first one-sample block
    // designs the final 6 dB band 2 directly.
    EQEngine target;
    target.gain[2] = 6.0f;
    settle (target, sampleRate);
    juce::AudioBuffer<float> oneSample (1, 1);
    target.process (oneSample);

    // Written after prepare, so this engine glides. It is stepped one sample per block until band
    // 2 matches target exactly. The 4x bound makes a ramp that never lands fail the test instead
    // of hanging.
    engine.gain[2] = 6.0f;
    int blocks = 0;

    while (blocks < 4 * expected && ! sameCoefficients (engine.getBandCoefficients (2), target.getBandCoefficients (2)))
    {
        oneSample.clear();
        engine.process (oneSample);
        ++blocks;
    }

    EXPECT_EQ (blocks, expected);
}

INSTANTIATE_TEST_SUITE_P (Rates, RampLength,
                          ::testing::Values (RampCase { 44100.0, 881 }, RampCase { 48000.0, 959 }, RampCase { 96000.0, 1919 }));

//==============================================================================
// A gain step reaches the coefficients as the value the ramp has at the block's last sample.
TEST (EQEngine, FirstBlockUsesTheRampValueAtItsLastSample)
{
    struct Case
    {
        const char* name;
        bool prepared;
        int emptyBlocksFirst;
        bool snapped;
        double firstBlockDb;
    };

    // Zero-length blocks must not advance the ramp. Before prepare, and after snapSmoothers, the
    // step arrives whole.
    const Case cases[] = {
        { "ramp after prepare", true, 0, false, 6.0 * 512.0 / 881.0 },
        { "empty blocks do not move the ramp", true, 3, false, 6.0 * 512.0 / 881.0 },
        { "no ramp before prepare", false, 0, false, 6.0 },
        { "snapped smoothers", true, 0, true, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EQEngine engine;

        if (c.prepared)
            settle (engine, 44100.0);

        engine.gain[3] = 6.0f;

        if (c.snapped)
            engine.snapSmoothers();

        juce::AudioBuffer<float> empty (2, 0), block (2, 512);

        for (int i = 0; i < c.emptyBlocksFirst; ++i)
            engine.process (empty);

        block.clear();
        engine.process (block);
        const auto centreDb = [&engine] { return toDb (magnitude (toBiquad (engine.getBandCoefficients (3)), 1200.0, 44100.0)); };
        EXPECT_NEAR (centreDb(), c.firstBlockDb, 1.0e-3);

        block.clear();
        engine.process (block);
        EXPECT_NEAR (centreDb(), 6.0, 1.0e-4);
    }
}

//==============================================================================
TEST (EQEngine, BandsBelowATenthOfADecibelAreTheUnitySet)
{
    struct Case
    {
        float gainDb;
        bool shelf;
        bool unity;
    };

    // The boundary sits at 0.1 dB. Gains of 0.05 and -0.0999 still give the exact unity set, while
    // +0.1 and -0.1 do not. Bells and shelves follow the same rule.
    const Case cases[] = { { 0.0f, false, true },  { 0.05f, false, true }, { -0.0999f, false, true },
                           { 0.1f, false, false }, { -0.1f, false, false }, { 0.0f, true, true },
                           { 0.05f, true, true },  { 0.1f, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "gain " << c.gainDb << " shelf " << c.shelf);
        EQEngine engine;
        apply (engine, { { 0, c.gainDb, 100.0f, 0.707f, c.shelf }, { 5, c.gainDb, 8000.0f, 0.707f, c.shelf } });
        settle (engine);
        juce::AudioBuffer<float> block (1, 16);
        block.clear();
        engine.process (block);

        EXPECT_EQ (isUnity (engine.getBandCoefficients (0)), c.unity);
        EXPECT_EQ (isUnity (engine.getBandCoefficients (5)), c.unity);
    }
}

TEST (EQEngine, NearlyFlatSettingsPassNormalSamplesBitForBit)
{
    EQEngine engine;
    // Every gain is below 0.1 dB and both cuts are off, so each band is expected to be unity and
    // the output must equal the input bit for bit.
    apply (engine, { { 0, 0.05f, 75.0f, 1.5f, true }, { 1, -0.05f, 190.0f, 1.5f }, { 2, 0.09f, 490.0f, 3.0f },
                     { 3, 0.0f, 1200.0f, 0.2f }, { 4, -0.09f, 2900.0f, 1.5f }, { 5, 0.0f, 7000.0f, 1.5f, true } });
    settle (engine);

    Channels channels { noise (3000, 1), noise (3000, 2) };
    // numeric_limits<float>::min() is the smallest normal float, so it must pass unchanged, unlike
    // the subnormal case in BadInputSample.
    channels[0][10] = std::numeric_limits<float>::min();
    channels[1][11] = -std::numeric_limits<float>::max();
    const auto input = channels;

    int start = 0;

    // Irregular block sizes, including 0 and 1, that add up to exactly the 3000 samples written.
    for (const int size : { 1, 0, 7, 64, 511, 1024, 1393 })
    {
        process (engine, channels, start, size);
        start += size;
    }

    ASSERT_EQ (start, 3000);

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[c].size(); ++i)
            ASSERT_EQ (bitsOf (channels[c][i]), bitsOf (input[c][i])) << "channel " << c << " sample " << i;
}

//==============================================================================
TEST (EQEngine, OverlapWeightsFollowTheOctaveDistanceOfActiveNeighbours)
{
    // The weight for an active neighbour closer than one octave. Same frequency gives 0.7. Half an
    // octave, log2(1.4142) = 0.5, gives 0.85. One octave or more gives 1.
    const auto within = [] (double octaves) { return 0.7 + 0.3 * octaves; };

    struct Case
    {
        const char* name;
        std::array<float, 6> gains, freqs;
        std::array<double, 6> weights;
    };

    const std::array<float, 6> defaultFreqs { 75, 190, 490, 1200, 2900, 7000 };

    // A neighbour at 0.3 dB is not active, but one at -0.5 dB is. Bands at 0 dB never count. For
    // band 1 at 1200 Hz, the nearest active neighbour is band 0 at 1000 Hz (0.26 octave), not band
    // 2 at 1800 Hz. The construction frequencies are all at least 1.27 octaves apart, so every
    // weight is 1.
    const Case cases[] = {
        { "same frequency", { 6, 6, 0, 0, 0, 0 }, { 1000, 1000, 3000, 5000, 9000, 15000 }, { 0.7, 0.7, 1, 1, 1, 1 } },
        { "half an octave", { 6, -6, 0, 0, 0, 0 }, { 1000, 1414.2f, 3000, 5000, 9000, 15000 },
          { within (std::log2 (1.4142)), within (std::log2 (1.4142)), 1, 1, 1, 1 } },
        { "a fifth apart", { 6, 6, 0, 0, 0, 0 }, { 1500, 1000, 3000, 5000, 9000, 15000 },
          { within (std::log2 (1.5)), within (std::log2 (1.5)), 1, 1, 1, 1 } },
        { "one octave", { 6, 6, 0, 0, 0, 0 }, { 1000, 2000, 3000, 5000, 9000, 15000 }, { 1, 1, 1, 1, 1, 1 } },
        { "quiet neighbour ignored", { 6, 0.3f, 0, 0, 0, 0 }, { 1000, 1000, 3000, 5000, 9000, 15000 }, { 1, 1, 1, 1, 1, 1 } },
        { "half a decibel counts", { 6, -0.5f, 0, 0, 0, 0 }, { 1000, 1000, 3000, 5000, 9000, 15000 }, { 0.7, 0.7, 1, 1, 1, 1 } },
        { "nearest neighbour wins", { 6, 6, 6, 0, 0, 0 }, { 1000, 1200, 1800, 5000, 9000, 15000 },
          { within (std::log2 (1.2)), within (std::log2 (1.2)), within (std::log2 (1.5)), 1, 1, 1 } },
        { "construction frequencies", { 6, 6, 6, 6, 6, 6 }, defaultFreqs, { 1, 1, 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto weights = EQEngine::computeOverlapWeights (c.gains, c.freqs);

        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR (weights[i], c.weights[i], 1.0e-6) << "band " << i;
    }

    // Checks that the worked figures quoted for the helper hold.
    EXPECT_NEAR (within (std::log2 (1.4142)), 0.85, 1.0e-4);
    EXPECT_NEAR (within (std::log2 (1.5)), 0.875, 1.0e-3);
}

//==============================================================================
// The engine's measured response against the closed-form cookbook sections: the cut cascades
// around the weighted parallel mix, out = LC * (1 + sum w (H - 1)) * HC.
struct ResponseCase
{
    const char* name;
    std::vector<Band> bands;
    Cut lowCut, highCut;
    std::vector<double> weights;        // one per entry of bands
    std::vector<double> probesHz;
    // NaN means the case states no absolute level for its first probe.
    double statedDbAtFirstProbe = std::numeric_limits<double>::quiet_NaN();
};

// Builds 1 + sum of w (H - 1) over the listed bands. Each cut multiplies the result by its section
// raised to the stage count, which is the same as that many identical sections in series.
std::complex<double> expectedResponse (const ResponseCase& c, double f)
{
    std::complex<double> mix (1.0);

    for (size_t i = 0; i < c.bands.size(); ++i)
    {
        const auto& b = c.bands[i];
        // Maps a shelf's Q from 0.1 to 10 onto 0.2 to 2.5 and clamps. Examples: q = 0.707 gives
        // 0.607 x 2.3 / 9.9 + 0.2 = 0.341; q = 0.03 gives 0.184, clamped to 0.2; q = 20 gives
        // 4.82, clamped to 2.5.
        const auto shelfQ = std::clamp (((double) b.q - 0.1) * 2.3 / 9.9 + 0.2, 0.2, 2.5);
        const auto section = b.shelf ? shelf (b.index == 0, rate, b.freqHz, b.gainDb, shelfQ)
                                     : peak (rate, b.freqHz, b.gainDb, b.q);
        mix += c.weights[i] * (response (section, f, rate) - 1.0);
    }

    if (c.lowCut.enabled)
        mix *= std::pow (response (pass (true, rate, c.lowCut.freqHz, cutQ), f, rate), c.lowCut.stages);

    if (c.highCut.enabled)
        mix *= std::pow (response (pass (false, rate, c.highCut.freqHz, cutQ), f, rate), c.highCut.stages);

    return mix;
}

// Keeps the discovered test names short: the case name, not a byte dump of the struct.
void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.name; }

class EngineResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (EngineResponse, MatchesTheClosedFormSections)
{
    const auto& c = GetParam();
    EQEngine engine;
    apply (engine, c.bands, c.lowCut, c.highCut);
    settle (engine);
    const auto h = impulseResponse (engine);

    // Each probe must be within 0.05 dB of the closed form, measured from the engine's impulse
    // response at that one frequency.
    for (const auto f : c.probesHz)
        EXPECT_NEAR (responseDb (h, f, rate), toDb (std::abs (expectedResponse (c, f))), 0.05) << f << " Hz";

    // A separate check of the stated level. For a bell at its centre this is the gain. For a cut
    // at its corner it is the stages times toDb(0.707), about -3.01 dB per stage.
    if (! std::isnan (c.statedDbAtFirstProbe))
    {
        EXPECT_NEAR (responseDb (h, c.probesHz[0], rate), c.statedDbAtFirstProbe, 0.05);
    }
}

// In "everything at once", bands 2 and 3 sit a fifth apart and get about 0.875 each; the shelf at
// 9000 Hz has no near neighbour and gets 1.
INSTANTIATE_TEST_SUITE_P (
    Settings, EngineResponse,
    ::testing::Values (
        ResponseCase { "bell", { { 2, 6.0f, 1000.0f, 1.5f } }, {}, {}, { 1 }, { 1000, 500, 3000 }, 6.0 },
        ResponseCase { "narrow cut", { { 4, -12.0f, 3000.0f, 4.0f } }, {}, {}, { 1 }, { 3000, 2800, 6000 }, -12.0 },
        ResponseCase { "band 6 bell unless shelf", { { 5, 4.0f, 7000.0f, 1.0f } }, {}, {}, { 1 }, { 7000, 12000 }, 4.0 },
        ResponseCase { "low shelf", { { 0, 8.0f, 150.0f, 0.707f, true } }, {}, {}, { 1 }, { 20, 150, 1000 } },
        ResponseCase { "low shelf, Q below the range", { { 0, -6.0f, 300.0f, 0.03f, true } }, {}, {}, { 1 }, { 150, 300, 600 } },
        ResponseCase { "high shelf, Q above the range", { { 5, 6.0f, 6000.0f, 20.0f, true } }, {}, {}, { 1 }, { 4000, 6000, 15000 } },
        ResponseCase { "six-stage low cut", {}, { true, 100.0f, 6 }, {}, {}, { 100, 50, 400 }, 6 * toDb (cutQ) },
        ResponseCase { "three-stage high cut", {}, {}, { true, 5000.0f, 3 }, {}, { 5000, 10000, 2000 }, 3 * toDb (cutQ) },
        ResponseCase { "overlapping bells", { { 1, 6.0f, 1000.0f, 1.5f }, { 2, 6.0f, 1000.0f, 1.5f } }, {}, {}, { 0.7, 0.7 },
                       { 1000, 700, 1500 } },
        ResponseCase { "everything at once",
                       { { 2, -3.0f, 1000.0f, 0.7f }, { 3, 5.0f, 1500.0f, 2.0f }, { 5, -4.0f, 9000.0f, 1.0f, true } },
                       { true, 40.0f, 2 }, { true, 16000.0f, 1 },
                       { 0.7 + 0.3 * std::log2 (1.5), 0.7 + 0.3 * std::log2 (1.5), 1 },
                       { 30, 1000, 1200, 9000, 15000 } }),
    [] (const auto& testInfo)
    {
        // googletest accepts only letters, digits and underscores in test names, so spaces and
        // commas are removed from the case names.
        auto name = juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        return name.toStdString();
    });

//==============================================================================
TEST (EQEngine, SlopeCodesSetTheCutStageCounts)
{
    struct Case
    {
        float code;
        int stages;
    };

    // Besides the six exact codes, in-between values also resolve: 0.707 gives 1 stage and 1.5
    // gives 2. When a cut is disabled, the engine must report 0 stages and the unity set.
    const Case cases[] = { { 0.1f, 1 }, { 2.08f, 2 }, { 4.06f, 3 }, { 6.04f, 4 }, { 8.02f, 5 }, { 10.0f, 6 }, { 0.707f, 1 }, { 1.5f, 2 } };

    for (const auto& c : cases)
    {
        for (const auto enabled : { true, false })
        {
            SCOPED_TRACE (::testing::Message() << "code " << c.code << (enabled ? " enabled" : " disabled"));
            EQEngine engine;
            engine.lowCutEnabled = engine.highCutEnabled = enabled;
            engine.lowCutQ = engine.highCutQ = c.code;
            settle (engine);
            juce::AudioBuffer<float> block (1, 8);
            block.clear();
            engine.process (block);

            EXPECT_EQ (engine.getLowCutStages(), enabled ? c.stages : 0);
            EXPECT_EQ (engine.getHighCutStages(), enabled ? c.stages : 0);
            EXPECT_EQ (isUnity (engine.getLowCutCoefficients()), ! enabled);
            EXPECT_EQ (isUnity (engine.getHighCutCoefficients()), ! enabled);
        }
    }
}

// A NaN or infinite corner frequency must leave both cuts with 0 stages, so the noise comes out
// exactly equal.
TEST (EQEngine, ACutWithANonFiniteDesignPassesTheSignal)
{
    for (const auto badFreq : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (badFreq);
        EQEngine engine;
        apply (engine, {}, { true, badFreq, 4 }, { true, badFreq, 6 });
        settle (engine);
        Channels channels { noise (256, 3) };
        const auto input = channels;
        process (engine, channels, 0, 256);

        EXPECT_EQ (engine.getLowCutStages(), 0);
        EXPECT_EQ (engine.getHighCutStages(), 0);
        EXPECT_EQ (channels, input);
    }
}

//==============================================================================
// Below 44.1 kHz the frequency ranges reach half the rate and past it. Every design is held at
// 0.49 x the rate, and a high cut at or above that passes the signal as if it were off.
TEST (EQEngine, DesignFrequenciesStopJustBelowHalfTheRate)
{
    const auto designed = [] (double sampleRate, float frequencyHz)
    {
        EQEngine engine;

        for (int band = 0; band < EQEngine::numBands; ++band)
            apply (engine, { { band, 6.0f, frequencyHz, 1.0f, band == 0 || band == 5 } });

        apply (engine, {}, { true, frequencyHz, 6 }, { true, frequencyHz, 6 });
        settle (engine, sampleRate);
        juce::AudioBuffer<float> block (1, 8);
        block.clear();
        engine.process (block);
        return engine;
    };

    struct Case
    {
        double sampleRate;
        float askedHz, limitHz;
    };

    // Each limit is 0.49 x rate: 15680 at 32 kHz, 10804.5 at 22050 Hz, 5402.25 at 11025 Hz, and
    // 3920 at 8 kHz.
    const Case cases[] { { 32000, 20000, 15680 }, { 32000, 17000, 15680 }, { 22050, 20000, 10804.5f },
                         { 11025, 5512.5f, 5402.25f }, { 8000, 4500, 3920 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.askedHz << " Hz at " << c.sampleRate << " Hz");
        // Asking above the limit must give exactly the same design as asking at the limit.
        const auto asked = designed (c.sampleRate, c.askedHz), atLimit = designed (c.sampleRate, c.limitHz);

        for (int band = 0; band < EQEngine::numBands; ++band)
            EXPECT_TRUE (sameCoefficients (asked.getBandCoefficients (band), atLimit.getBandCoefficients (band))) << "band " << band;

        EXPECT_TRUE (sameCoefficients (asked.getLowCutCoefficients(), atLimit.getLowCutCoefficients()));
        EXPECT_EQ (asked.getLowCutStages(), 6);
        EXPECT_EQ (asked.getHighCutStages(), 0);
        EXPECT_TRUE (isUnity (asked.getHighCutCoefficients()));
    }

    // 15679 Hz is 1 Hz below 15680, so the high cut must keep all six stages.
    EXPECT_EQ (designed (32000, 15679).getHighCutStages(), 6) << "just below the limit the high cut still cuts";

    // A 20 kHz high cut at 32 kHz is past the limit, so it must pass the noise exactly.
    EQEngine highCutOnly;
    apply (highCutOnly, {}, {}, { true, 20000.0f, 6 });
    settle (highCutOnly, 32000);
    Channels channels { noise (300, 10), noise (300, 11) };
    const auto input = channels;
    process (highCutOnly, channels, 0, 300);
    EXPECT_EQ (channels, input);
}

//==============================================================================
// Channel 0 treats a non-finite or subnormal input as silence; channel 1 lets it into the filters,
// and from the next block on both channels are clean again.
class BadInputSample : public ::testing::TestWithParam<float> {};

TEST_P (BadInputSample, IsSilenceOnChannelZeroOnlyAndSpoilsNoLaterBlock)
{
    const auto bad = GetParam();
    const auto makeEngine = []
    {
        EQEngine engine;
        apply (engine, { { 2, 6.0f, 1000.0f, 1.5f } }, { true, 60.0f, 2 }, { true, 12000.0f, 1 });
        settle (engine);
        return engine;
    };

    // Two identical engines fed identical noise (both channels use seed 4). The only difference is
    // that the bad sample is replaced by 0 in one of them.
    auto withBad = makeEngine(), withZero = makeEngine();
    Channels bad2 { noise (200, 4), noise (200, 4) }, zero2 = bad2;
    bad2[0][50] = bad2[1][50] = bad;
    zero2[0][50] = zero2[1][50] = 0.0f;

    process (withBad, bad2, 0, 200);
    process (withZero, zero2, 0, 200);

    // Channel 0 must match the zero-fed run exactly, for every sample of the block.
    EXPECT_EQ (bad2[0], zero2[0]);

    // On channel 1, a non-finite value must still be bad at the end of the block, sample 199. No
    // such check is made for the subnormal value.
    if (! std::isfinite (bad))
    {
        EXPECT_FALSE (std::isfinite (bad2[1][50]));
        EXPECT_FALSE (std::isfinite (bad2[1][199]));
    }

    // The next block must be finite on every channel, whatever memories the bad sample left
    // behind.
    Channels next { noise (200, 5), noise (200, 6) };
    process (withBad, next, 0, 200);

    for (const auto& channel : next)
        EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }));
}

INSTANTIATE_TEST_SUITE_P (Values, BadInputSample,
                          ::testing::Values (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()));

TEST (EQEngine, UnityBandsPassTheirInputWhateverTheirMemoriesHold)
{
    // All bands flat and the cuts off: a NaN on channel 1 enters the band memories, yet every
    // band passes its input, so only the bad sample itself comes out bad.
    EQEngine engine;
    // Built with construction settings and no apply call, so the bands and cuts stay as
    // constructed.
    settle (engine);
    Channels channels { noise (200, 7), noise (200, 8) };
    const auto input = channels;
    channels[1][50] = std::numeric_limits<float>::quiet_NaN();

    process (engine, channels, 0, 200);

    EXPECT_TRUE (std::isnan (channels[1][50]));
    // Every sample after the NaN must equal the input exactly, even though the memories now hold
    // NaN.
    for (size_t i = 51; i < 200; ++i)
        ASSERT_EQ (channels[1][i], input[1][i]) << i;
}

TEST (EQEngine, PoisonedMemoriesRecoverAtTheNextBlockOnEveryChannel)
{
    // Before prepare the smoothers jump, so a NaN gain lasts exactly one block.
    EQEngine engine;
    // The cuts use their construction frequency and code; only the enable flags change.
    engine.lowCutEnabled = engine.highCutEnabled = true;
    Channels channels { noise (512, 5), noise (512, 6) };

    // The NaN reaches both channels within this first 256-sample block.
    engine.gain[2] = std::numeric_limits<float>::quiet_NaN();
    process (engine, channels, 0, 256);
    ASSERT_FALSE (std::isfinite (channels[0][255]));
    ASSERT_FALSE (std::isfinite (channels[1][255]));

    // A finite gain again; the next 256 samples must be finite on both channels.
    engine.gain[2] = 6.0f;
    process (engine, channels, 256, 256);

    for (size_t i = 256; i < 512; ++i)
    {
        ASSERT_TRUE (std::isfinite (channels[0][i])) << i;
        ASSERT_TRUE (std::isfinite (channels[1][i])) << i;
    }
}

//==============================================================================
TEST (EQEngine, FurtherChannelsRunTheBandsInSeriesFromSilenceEveryBlock)
{
    const std::vector<Band> bands { { 1, 6.0f, 1000.0f, 1.0f }, { 2, -4.0f, 1200.0f, 2.0f } };
    const Cut lowCut { true, 80.0f, 2 }, highCut { true, 12000.0f, 1 };

    EQEngine engine;
    apply (engine, bands, lowCut, highCut);
    settle (engine);

    constexpr int blockSize = 256;
    const auto block = noise (blockSize, 7);
    // Four channels, each holding the same noise block twice, so a repeat in the output shows that
    // no memory carried over between blocks.
    Channels channels (4);

    for (auto& c : channels)
    {
        c = block;
        c.insert (c.end(), block.begin(), block.end());
    }

    process (engine, channels, 0, blockSize);
    process (engine, channels, blockSize, blockSize);

    // The reference: each section in series, from zero memories, rounded to float before the high cut.
    std::vector<float> expected;
    {
        // Two low-cut stages, six band sections and one high-cut stage. The two peaks run at full
        // strength in series, with no overlap weights, even though they are only 0.26 octave
        // apart.
        std::vector<ReferenceSection> low (2), mid (6), high (1);
        const auto lc = pass (true, rate, 80.0, cutQ), hc = pass (false, rate, 12000.0, cutQ);
        const Biquad b1 = peak (rate, 1000.0, 6.0, 1.0), b2 = peak (rate, 1200.0, -4.0, 2.0), unity { 1, 0, 0, 0, 0 };

        for (const auto x : block)
        {
            auto y = low[1].run (lc, low[0].run (lc, x));

            for (size_t k = 0; k < 6; ++k)
                y = mid[k].run (k == 1 ? b1 : (k == 2 ? b2 : unity), y);

            // The band chain's output is rounded to float before the high cut, matching the
            // reference described above.
            expected.push_back ((float) high[0].run (hc, (double) (float) y));
        }
    }

    for (size_t i = 0; i < (size_t) blockSize; ++i)
    {
        ASSERT_NEAR (channels[2][i], expected[i], 1.0e-5) << i;
        // Channel 2's second block must repeat its first exactly, so its memories restart from
        // zero each block.
        ASSERT_EQ (channels[2][i + blockSize], channels[2][i]) << "second block, sample " << i;
    }

    EXPECT_EQ (channels[3], channels[2]);
    // The identical input blocks must give different output on channel 0, because its memories
    // carry over.
    EXPECT_NE (std::vector<float> (channels[0].begin(), channels[0].begin() + blockSize),
               std::vector<float> (channels[0].begin() + blockSize, channels[0].end()))
        << "channel 0 keeps its memories across blocks";
}

//==============================================================================
TEST (EQEngine, ACutSwitchedOffAndOnResumesItsMemoriesUntilReset)
{
    const auto makeEngine = []
    {
        EQEngine engine;
        apply (engine, {}, { true, 200.0f, 3 }, { true, 3000.0f, 2 });
        settle (engine);
        return engine;
    };

    const auto input = noise (3 * 300, 8);
    // Sets both cuts' enable flags, then filters block blockIndex (300 samples of input) on one
    // channel.
    const auto run = [&input] (EQEngine& engine, int blockIndex, bool cutsOn)
    {
        engine.lowCutEnabled = engine.highCutEnabled = cutsOn;
        Channels channels { std::vector<float> (input.begin() + blockIndex * 300, input.begin() + (blockIndex + 1) * 300) };
        process (engine, channels, 0, 300);
        return channels[0];
    };

    auto switched = makeEngine(), uninterrupted = makeEngine(), cleared = makeEngine(), fresh = makeEngine();

    run (switched, 0, true);
    // With the cuts off, block 1 must pass unchanged.
    EXPECT_EQ (run (switched, 1, false), std::vector<float> (input.begin() + 300, input.begin() + 600));
    run (uninterrupted, 0, true);
    // The uninterrupted engine skips block 1. Matching it shows that the cut memories stayed as
    // block 0 left them and were not fed block 1.
    EXPECT_EQ (run (switched, 2, true), run (uninterrupted, 2, true));

    run (cleared, 0, true);
    run (cleared, 1, false);
    cleared.reset();
    // After reset, the held memories are gone and the engine matches one that only ever saw block
    // 2.
    EXPECT_EQ (run (cleared, 2, true), run (fresh, 2, true));
}

TEST (EQEngine, CutStagesOutOfUseKeepTheirMemories)
{
    EQEngine engine;
    apply (engine, {}, { true, 300.0f, 6 });
    settle (engine);

    const auto input = noise (600, 9);
    Channels channels { input };
    // Six, one, then six stages. Stages 2 to 6 sit idle in block 1, then resume from their block-0
    // state in block 2.
    const int stagesPerBlock[] = { 6, 1, 6 };

    std::vector<ReferenceSection> stages (6);
    const auto lc = pass (true, rate, 300.0, cutQ);

    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        // Changed between blocks without settle; the new count must take effect in this same
        // block.
        engine.lowCutQ = slopeCodes[stagesPerBlock[blockIndex] - 1];
        process (engine, channels, blockIndex * 200, 200);

        for (int i = blockIndex * 200; i < (blockIndex + 1) * 200; ++i)
        {
            double y = input[(size_t) i];

            // Runs only the first N reference sections, so the idle ones keep their memories just
            // as the engine's must.
            for (int s = 0; s < stagesPerBlock[blockIndex]; ++s)
                y = stages[(size_t) s].run (lc, y);

            ASSERT_NEAR (channels[0][(size_t) i], y, 1.0e-5) << "block " << blockIndex << " sample " << i;
        }
    }
}
} // namespace
