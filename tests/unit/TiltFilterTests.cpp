/*
 * Tests a tilt filter that turns one tone value into an opposed low shelf and high shelf. Most
 * tests render an impulse response and compare its level at five frequencies with cookbook shelves
 * computed from the shared test maths. Together the cases cover the tone-to-gain mapping, corner
 * clamping, the cap below half the rate, and the 50 ms linear smoothing with its 0.001 redesign
 * threshold. They also cover prepare during a ramp, non-finite input, which channels are filtered,
 * and bit-exact agreement with a reference built from framework filters. The tests call setTilt
 * before each process call, and the smoothed tone advances by the number of samples processed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EQEngineTestMaths.h"
#include "engine/TiltFilter.h"

using namespace enginetest;

namespace
{
// Both expected shelves use this Q, so the expected and actual designs round the same way.
constexpr double shelfQ = 0.707f;   // the shelves' Q is the single-precision 0.707

// The shelf gains in dB and the high-shelf corner that one tone should produce; expectedDb fixes
// the low corner at 250 Hz.
struct Design
{
    double lowDb, highDb, highHz;
};

// Sends a unit impulse through one channel; the response is cut at length samples, 32768 by
// default.
std::vector<float> tiltImpulseResponse (TiltFilter& tilt, int length = 1 << 15)
{
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    tilt.process (buffer);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

// Level of the two cookbook shelves designed for designRate, played at playRate.
double expectedDb (const Design& d, double f, double designRate, double playRate)
{
    // Moves f to the same fraction of the rate at the design rate: a shelf designed at 48000 and
    // played at 96000 is read at 500 Hz for 1000 Hz. Every caller here passes equal rates, so f is
    // unchanged.
    const auto fAtDesignRate = f * designRate / playRate;
    return toDb (magnitude (shelf (true, designRate, 250.0, d.lowDb, shelfQ), fAtDesignRate, designRate)
                 * magnitude (shelf (false, designRate, d.highHz, d.highDb, shelfQ), fAtDesignRate, designRate));
}

void expectResponse (TiltFilter& tilt, const Design& d, double designRate, double playRate)
{
    const auto h = tiltImpulseResponse (tilt);

    // The five frequencies lie below, at and above both corners, and each must match within 0.05
    // dB.
    for (const auto f : { 30.0, 250.0, 1000.0, 4000.0, 16000.0 })
        EXPECT_NEAR (responseDb (h, f, playRate), expectedDb (d, f, designRate, playRate), 0.05) << f << " Hz";
}

//==============================================================================
TEST (TiltFilter, ToneMapsToOpposedShelves)
{
    struct Case
    {
        float tone;
        Design design;
    };

    // Tones are clamped to 0..1, so -0.5 acts as 0 and 1.7 acts as 1. With d = (tone - 0.5) * 2,
    // low = -10 d, and high = 12 d at 3500 Hz when d < 0, else 10 d at 4500 Hz. For example, tone
    // 0.25 gives d = -0.5, so the low shelf is 5 dB and the high shelf is -6 dB.
    const Case cases[] = {
        { -0.5f, { 10, -12, 3500 } }, { 0.0f, { 10, -12, 3500 } }, { 0.25f, { 5, -6, 3500 } },
        { 0.4999f, { 0.002, -0.0024, 3500 } }, { 0.5f, { 0, 0, 4500 } }, { 0.75f, { -5, 5, 4500 } },
        { 1.0f, { -10, 10, 4500 } }, { 1.7f, { -10, 10, 4500 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "tone " << c.tone);

        // Before prepare the smoother has no ramp, so prepare designs with this tone at once.
        TiltFilter tilt;
        tilt.setTilt (c.tone);
        EXPECT_NEAR (tilt.getLowShelfGainDb(), c.design.lowDb, 1.0e-4);
        EXPECT_NEAR (tilt.getHighShelfGainDb(), c.design.highDb, 1.0e-4);
        EXPECT_EQ (tilt.getHighShelfFrequency(), (float) c.design.highHz);

        // The expected response still uses the tone's 3500 or 4500 Hz corner, so the 8000 Hz
        // request below does not set the designed high corner.
        tilt.prepare (48000.0);
        tilt.setLowShelfFrequency (250.0f);
        tilt.setHighShelfFrequency (8000.0f);
        expectResponse (tilt, c.design, 48000.0, 48000.0);
    }
}

TEST (TiltFilter, CornerFrequenciesAreClamped)
{
    TiltFilter tilt;
    // Each pair is the requested value and the expected result: lows land between 100 and 1000 Hz,
    // highs between 2000 and 16000 Hz.
    const float lows[][2] = { { 50, 100 }, { 250, 250 }, { 5000, 1000 } };
    const float highs[][2] = { { 500, 2000 }, { 8000, 8000 }, { 30000, 16000 } };

    for (const auto& l : lows)
    {
        tilt.setLowShelfFrequency (l[0]);
        EXPECT_EQ (tilt.getLowShelfFrequency(), l[1]);
    }

    for (const auto& h : highs)
    {
        tilt.setHighShelfFrequency (h[0]);
        EXPECT_EQ (tilt.getHighShelfFrequency(), h[1]);
    }
}

// The brighter side's 4500 Hz lies past half of an 8 kHz rate; the shelves are designed at most
// at 0.49 x the rate, so there the high shelf sits at 3920 Hz. The darker 3500 Hz fits.
TEST (TiltFilter, ShelvesStopJustBelowHalfTheRate)
{
    struct Case
    {
        double sampleRate;
        float tone;
        Design design;
    };

    // 0.49 × 8000 = 3920 caps the bright corner; 0.49 × 6000 = 2940 also caps the dark 3500 Hz
    // corner.
    const Case cases[] { { 8000, 1.0f, { -10, 10, 3920 } }, { 8000, 0.0f, { 10, -12, 3500 } }, { 6000, 0.0f, { 10, -12, 2940 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "tone " << c.tone << " at " << c.sampleRate << " Hz");
        TiltFilter tilt;
        tilt.setTilt (c.tone);
        tilt.prepare (c.sampleRate);
        expectResponse (tilt, c.design, c.sampleRate, c.sampleRate);
    }
}

//==============================================================================
// The smoothed tone advances by the samples processed; the shelves change once it has moved
// 0.001, and then take the full design of the latest tone at once. One-sample blocks show the
// single steps.
TEST (TiltFilter, RedesignsWhenTheSmoothedToneHasMovedATenthOfAPercent)
{
    // Zero-sample and zero-channel buffers between blocks must not advance the ramp.
    for (const auto emptyBuffersBetween : { 0, 2 })
    {
        SCOPED_TRACE (::testing::Message() << emptyBuffersBetween << " empty buffers between blocks");
        TiltFilter tilt;
        tilt.prepare (48000.0);
        tilt.setLowShelfFrequency (250.0f);
        tilt.setHighShelfFrequency (8000.0f);

        juce::AudioBuffer<float> silence (2, 1), noSamples (2, 0), noChannels (0, 64);
        // The tone travels 0.5 over 2400 samples, so each one-sample block moves it about
        // 0.000208.
        const auto stepPerBlock = 0.5 / 2400.0;   // ramp of floor (0.05 * 48000) samples

        for (int block = 1; block <= 5; ++block)
        {
            tilt.setTilt (1.0f);
            silence.clear();
            tilt.process (silence);

            for (int i = 0; i < emptyBuffersBetween; ++i)
            {
                tilt.process (noSamples);
                tilt.process (noChannels);
            }

            // After four samples the tone has moved 0.00083, below 0.001, so the last value stays
            // 0.5. The fifth sample brings it to 0.00104 and forces a redesign at 0.5 + 5 steps.
            EXPECT_NEAR (tilt.getLastTiltValue(), block < 5 ? 0.5 : 0.5 + 5 * stepPerBlock, 1.0e-6) << "block " << block;
        }

        // Block 6 moves the smoothed tone only 0.0002 further: no redesign, the full design stands.
        tilt.setTilt (1.0f);
        expectResponse (tilt, { -10, 10, 4500 }, 48000.0, 48000.0);
    }
}

// Counted from the start of the block in which a change arrives, the shelves take its design
// within the 50 ms ramp whatever the block size; a change below the 0.001 threshold never does.
TEST (TiltFilter, AToneChangeReachesTheShelvesWithinFiftyMillisecondsAtAnyBlockSize)
{
    constexpr double rate = 48000.0;
    constexpr int never = 0;

    struct Case
    {
        int blockSize;
        float tone;
        int redesignBlock;   // 1 = the block in which the change arrives
        Design design;
    };

    // In blocks of 32, a change to 0.51 moves 0.01/2400 per sample. It needs 240 samples to reach
    // 0.001, so block 8 (256 samples) is the first to redesign. The 0.5008 target is only 0.0008
    // away and never reaches the threshold.
    const Case cases[] {
        { 32, 0.51f, 8, { -0.2, 0.2, 4500 } },  { 512, 0.51f, 1, { -0.2, 0.2, 4500 } },  { 4096, 0.51f, 1, { -0.2, 0.2, 4500 } },
        { 32, 1.0f, 1, { -10, 10, 4500 } },     { 512, 1.0f, 1, { -10, 10, 4500 } },     { 4096, 1.0f, 1, { -10, 10, 4500 } },
        { 32, 0.5008f, never, { 0, 0, 4500 } }, { 512, 0.5008f, never, { 0, 0, 4500 } }, { 4096, 0.5008f, never, { 0, 0, 4500 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "0.5 -> " << c.tone << " in blocks of " << c.blockSize);
        TiltFilter tilt;
        tilt.prepare (rate);
        tilt.setLowShelfFrequency (250.0f);
        tilt.setHighShelfFrequency (8000.0f);

        juce::AudioBuffer<float> silence (2, c.blockSize);
        int redesignBlock = never;

        // Twice the ramp: a redesign still to come would have come by then.
        for (int block = 1; block * c.blockSize <= 2 * (int) (0.05 * rate) + c.blockSize && redesignBlock == never; ++block)
        {
            tilt.setTilt (c.tone);
            silence.clear();
            tilt.process (silence);

            // Exact comparison works because the last tilt value changes only when the shelves are
            // redesigned.
            if (tilt.getLastTiltValue() != 0.5f)
                redesignBlock = block;
        }

        EXPECT_EQ (redesignBlock, c.redesignBlock);

        if (redesignBlock != never)
        {
            // The redesign block must start within the ramp: for 32-sample blocks, 7 × 32 / 48000
            // ≈ 0.0047 s.
            EXPECT_LE ((redesignBlock - 1) * c.blockSize / rate, 0.05);
            expectResponse (tilt, c.design, rate, rate);
        }
    }
}

TEST (TiltFilter, AToneChangeBelowTheThresholdNeverReachesTheShelves)
{
    TiltFilter tilt;
    tilt.prepare (48000.0);

    juce::AudioBuffer<float> block (2, 8);
    juce::Random random (11);

    // 3000 blocks of 8 samples are ten times the ramp. The tone settles at 0.5008 without moving
    // 0.001 from the flat design, so the output must equal the input.
    for (int i = 0; i < 3000; ++i)
    {
        tilt.setTilt (0.5008f);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 8; ++s)
                block.setSample (c, s, random.nextFloat() - 0.5f);

        juce::AudioBuffer<float> input (block);
        tilt.process (block);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 8; ++s)
                ASSERT_NEAR (block.getSample (c, s), input.getSample (c, s), 1.0e-6f);
    }

    EXPECT_EQ (tilt.getLastTiltValue(), 0.5f);
    // This getter follows the latest setTilt rather than the applied design: d = 0.0016 gives 10 ×
    // d = 0.016 dB.
    EXPECT_NEAR (tilt.getHighShelfGainDb(), 0.016, 1.0e-4);
}

TEST (TiltFilter, PrepareSettlesTheRampAndRedesignsWhenTheToneOrTheRateMoved)
{
    {
        SCOPED_TRACE ("a new rate at rest redesigns for it, at the corner the tone chose");
        TiltFilter tilt;
        tilt.setTilt (1.0f);
        tilt.prepare (44100.0);
        tilt.setHighShelfFrequency (8000.0f);
        // Only the rate changed since the last prepare, yet the filter must redesign for 96000 at
        // the tone's 4500 Hz corner.
        tilt.prepare (96000.0);
        EXPECT_EQ (tilt.getLastTiltValue(), 1.0f);
        expectResponse (tilt, { -10, 10, 4500 }, 96000.0, 96000.0);
    }
    {
        SCOPED_TRACE ("prepare mid-ramp designs the latest tone at the new rate");
        TiltFilter tilt;
        tilt.prepare (48000.0);
        juce::AudioBuffer<float> silence (2, 1);   // three samples move the smoothed tone 0.0006

        for (int block = 0; block < 3; ++block)
        {
            tilt.setTilt (0.0f);
            silence.clear();
            tilt.process (silence);
        }

        // 3 × 0.5/2400 ≈ 0.000625 is below the threshold, so nothing has been redesigned yet.
        ASSERT_EQ (tilt.getLastTiltValue(), 0.5f);
        // Prepare settles the ramp at the target 0.0, so the shelves take tone 0's full design at
        // the new rate.
        tilt.prepare (44100.0);
        tilt.setLowShelfFrequency (250.0f);
        tilt.setHighShelfFrequency (8000.0f);
        EXPECT_EQ (tilt.getLastTiltValue(), 0.0f);
        expectResponse (tilt, { 10, -12, 3500 }, 44100.0, 44100.0);
    }
}

TEST (TiltFilter, ABadSampleSpoilsOnlyItsOwnBlock)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        TiltFilter tilt;
        tilt.setTilt (0.2f);
        tilt.prepare (48000.0);

        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        // Bad samples go at index 10 of channel 0 and at the last sample of channel 1.
        block.setSample (0, 10, bad);
        block.setSample (1, 63, bad);
        tilt.setTilt (0.2f);
        tilt.process (block);
        // Confirms the bad value really reached the output before checking that the next block
        // recovers.
        ASSERT_FALSE (std::isfinite (block.getSample (1, 63)));

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 64; ++s)
                block.setSample (c, s, 0.5f);

        tilt.setTilt (0.2f);
        tilt.process (block);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 64; ++s)
                ASSERT_TRUE (std::isfinite (block.getSample (c, s))) << "channel " << c << " sample " << s;
    }
}

TEST (TiltFilter, FiltersChannelsZeroAndOneOnly)
{
    TiltFilter stereo, mono;

    for (auto* tilt : { &stereo, &mono })
    {
        tilt->setTilt (0.2f);
        tilt->prepare (48000.0);
    }

    juce::AudioBuffer<float> three (3, 256), one (1, 256);
    juce::Random random (12);

    for (int s = 0; s < 256; ++s)
        for (int c = 0; c < 3; ++c)
            three.setSample (c, s, random.nextFloat() - 0.5f);

    // Channel 0 of the mono buffer gets the same samples, so equal outputs show each channel is
    // filtered on its own.
    one.copyFrom (0, 0, three, 0, 0, 256);
    const juce::AudioBuffer<float> input (three);

    stereo.setTilt (0.2f);
    stereo.process (three);
    mono.setTilt (0.2f);
    mono.process (one);

    for (int s = 0; s < 256; ++s)
    {
        ASSERT_EQ (three.getSample (2, s), input.getSample (2, s));
        ASSERT_EQ (one.getSample (0, s), three.getSample (0, s));
    }

    // Shows channel 1 is really filtered, not just passed through like channel 2.
    EXPECT_GT (std::abs (three.getSample (1, 200) - input.getSample (1, 200)), 1.0e-4f);
}

//==============================================================================
// The shelves made the straightforward way: fresh framework coefficient objects on every
// redesign, handed to framework filters run one sample at a time. The tilt filter redesigns in
// place and runs its own block loop over memories it holds itself; the samples must be the same,
// bit for bit.
class FreshCoefficientsTilt
{
public:
    // The smoother's reset settles it at its target, and update(0) redesigns if that moved 0.001.
    // Otherwise, a rate different from the last design still forces a redesign with the current
    // tone.
    void prepare (double rate)
    {
        sampleRate = rate;

        for (auto* f : { &lowLeft, &lowRight, &highLeft, &highRight })
            f->reset();

        smoothed.reset (rate, 0.05);
        update (0);

        if (designRate != rate)
        {
            last = smoothed.getCurrentValue();
            design();
        }
    }

    // Computes the design for the clamped tone now, but update applies it only once the smoothed
    // value has moved far enough.
    void setTilt (float tone)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, tone);
        smoothed.setTargetValue (t);
        const auto d = (t - 0.5f) * 2.0f;
        lowDb = -d * 10.0f;
        highHz = d < 0.0f ? 3500.0f : 4500.0f;
        highDb = d < 0.0f ? d * 12.0f : d * 10.0f;
    }

    // Updating before the loop means one design covers the whole block. It reads channels 0 and 1,
    // so it is given only two-channel buffers here.
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        update (buffer.getNumSamples());

        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            buffer.setSample (0, s, highLeft.processSample (lowLeft.processSample (buffer.getSample (0, s))));
            buffer.setSample (1, s, highRight.processSample (lowRight.processSample (buffer.getSample (1, s))));
        }
    }

private:
    void update (int numSamples)
    {
        // skip advances the ramp by the block length and returns the smoothed value reached.
        const auto v = smoothed.skip (numSamples);

        if (std::abs (v - last) < 0.001f)
            return;

        last = v;
        design();
    }

    void design()
    {
        designRate = sampleRate;
        using C = juce::dsp::IIR::Coefficients<float>;
        lowLeft.coefficients = lowRight.coefficients = C::makeLowShelf (sampleRate, 250.0f, 0.707f, juce::Decibels::decibelsToGain (lowDb));
        highLeft.coefficients = highRight.coefficients = C::makeHighShelf (sampleRate, highHz, 0.707f, juce::Decibels::decibelsToGain (highDb));
    }

    juce::dsp::IIR::Filter<float> lowLeft, lowRight, highLeft, highRight;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothed { 0.5f };
    // last starts at -1, so the first update after construction always redesigns.
    float lowDb = 0, highDb = 0, highHz = 8000, last = -1;
    double sampleRate = 44100, designRate = 0;
};

TEST (TiltFilter, SamplesMatchFreshCoefficientObjectsBitForBit)
{
    TiltFilter tilt;
    FreshCoefficientsTilt reference;
    juce::Random random (13);
    // 97-sample blocks keep block edges from lining up with the 2400-sample ramp.
    juce::AudioBuffer<float> ours (2, 97);

    const auto prepareBoth = [&] (double rate)
    {
        tilt.prepare (rate);
        tilt.setLowShelfFrequency (250.0f);
        tilt.setHighShelfFrequency (8000.0f);
        reference.prepare (rate);
    };

    prepareBoth (48000.0);

    for (int block = 0; block < 1500; ++block)
    {
        // The rate change comes long after the move to 0.45 has settled, so only the rate differs
        // at this prepare.
        if (block == 700)
            prepareBoth (44100.0);

        // Large jumps first, then steps of 0.0005 within 0.5..0.503, some of which cross the 0.001
        // threshold and some of which do not.
        const auto tone = block < 300 ? 0.9f : (block < 600 ? 0.1f : (block < 1000 ? 0.45f : 0.5f + 0.0005f * (float) (block % 7)));
        tilt.setTilt (tone);
        reference.setTilt (tone);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < ours.getNumSamples(); ++s)
                ours.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);

        juce::AudioBuffer<float> theirs (ours);
        tilt.process (ours);
        reference.process (theirs);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < ours.getNumSamples(); ++s)
                ASSERT_EQ (ours.getSample (c, s), theirs.getSample (c, s)) << "block " << block << " channel " << c << " sample " << s;
    }
}
} // namespace
