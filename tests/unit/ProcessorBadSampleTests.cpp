/*
 * Checks that a burst of NaN or infinity written into one block of a steady sine cannot spread
 * past that block. Two identically prepared processors, one hit and one clean, get the same sine
 * block by block, and only the hit one receives the burst. After the run, every block after the
 * burst must be finite, and each analyser's sine bin must match the clean processor's within half
 * a decibel. Every burst runs twice: once with default parameters and once with every EQ stage,
 * cut and tilt active.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int frame = SpectrumAnalyser::fftSize;
constexpr int sineBin = 93;   // a whole number of periods per analyser frame: about 1090 Hz
// Three analyser frames of sine pass before the burst, so the filters and both analysers have
// settled before anything bad arrives.
constexpr int blocksBeforeBurst = 3 * frame / blockSize;
// With lengths of 1 or 64, the burst stays inside the block: samples 200 to 263 of 512.
constexpr int burstOffset = 200;
// The frame that holds the burst ends within frame samples of it; one whole frame follows.
constexpr int blocksAfterBurst = 2 * frame / blockSize;

// One test case: the bad value, how many consecutive samples carry it, and on which of the two
// channels.
struct Burst
{
    const char* name;
    float value;
    int length;
    bool channel0, channel1;
};

// Enables every stage so a bad sample passes through all filter states that could hold it. The
// gain and frequency arrays have six entries, indexed by band - 1, so this relies on numBands
// being at most six.
void makeEveryStageActive (QUORRELAudioProcessor& processor)
{
    const auto write = [&processor] (const juce::String& id, float value) { ParameterAccess::write (processor.apvts, id, value); };
    const float gains[] { 6.0f, -4.0f, 3.0f, 8.0f, -6.0f, 5.0f };
    const float freqs[] { 80.0f, 250.0f, 700.0f, 1100.0f, 4000.0f, 9000.0f };

    for (int band = 1; band <= EQEngine::numBands; ++band)
    {
        write (ParamIDs::bandGain (band), gains[band - 1]);
        write (ParamIDs::bandFreq (band), freqs[band - 1]);
        // The bandQ entries for bands are indexed from 1; the first and last entries hold the cut
        // slope codes set below.
        processor.bandQ[(size_t) band] = 1.5f;
    }

    processor.band1IsShelf = true;
    processor.band6IsShelf = true;
    write (ParamIDs::lowCutEnabled, 1.0f);
    write (ParamIDs::lowCutFreq, 60.0f);
    write (ParamIDs::highCutEnabled, 1.0f);
    write (ParamIDs::highCutFreq, 12000.0f);
    processor.bandQ.front() = 6.04f;   // four stages
    processor.bandQ.back() = 2.08f;    // two stages
    write (ParamIDs::tone, 0.8f);
}

void fillSine (juce::AudioBuffer<float>& buffer, int startSample)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase comes from the absolute sample index, so consecutive blocks join without a
        // step and both processors see one continuous sine.
        const auto x = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * sineBin * (startSample + i) / frame));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
}

bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

// A burst of NaN or infinity spoils the block it arrives in and nothing after it: every later
// block is finite on every channel, and one frame after the one that held it both analysers
// show the sine as a processor that never saw the burst does.
TEST (ProcessorBadSamples, SpoilOnlyTheBlockTheyArriveIn)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    const Burst bursts[] {
        { "one NaN on channel 0", nan, 1, true, false },        { "one NaN on channel 1", nan, 1, false, true },
        { "one NaN on both", nan, 1, true, true },              { "64 NaN on channel 0", nan, 64, true, false },
        { "64 NaN on channel 1", nan, 64, false, true },        { "64 NaN on both", nan, 64, true, true },
        { "one +inf on channel 0", inf, 1, true, false },       { "one +inf on channel 1", inf, 1, false, true },
        { "one +inf on both", inf, 1, true, true },             { "64 +inf on channel 0", inf, 64, true, false },
        { "64 +inf on channel 1", inf, 64, false, true },       { "64 +inf on both", inf, 64, true, true },
        { "one -inf on channel 0", -inf, 1, true, false },      { "one -inf on channel 1", -inf, 1, false, true },
        { "one -inf on both", -inf, 1, true, true },            { "64 -inf on channel 0", -inf, 64, true, false },
        { "64 -inf on channel 1", -inf, 64, false, true },      { "64 -inf on both", -inf, 64, true, true },
    };

    for (const bool active : { false, true })
    {
        for (const auto& burst : bursts)
        {
            SCOPED_TRACE (::testing::Message() << burst.name << (active ? ", every stage active" : ", defaults"));

            QUORRELAudioProcessor hit, clean;

            for (auto* processor : { &hit, &clean })
            {
                if (active)
                    makeEveryStageActive (*processor);

                processor->prepareToPlay (rate, blockSize);
            }

            juce::AudioBuffer<float> hitBuffer (2, blockSize), cleanBuffer (2, blockSize);
            juce::MidiBuffer midi;
            bool laterBlocksFinite = true;

            // The loop uses <=, so the burst block at index blocksBeforeBurst is followed by
            // exactly blocksAfterBurst blocks.
            for (int block = 0; block <= blocksBeforeBurst + blocksAfterBurst; ++block)
            {
                fillSine (hitBuffer, block * blockSize);
                // The copy is taken before the burst is written, so the clean processor gets the
                // untouched sine.
                cleanBuffer.makeCopyOf (hitBuffer, true);

                if (block == blocksBeforeBurst)
                    for (int i = burstOffset; i < burstOffset + burst.length; ++i)
                        for (const int channel : { 0, 1 })
                            if (channel == 0 ? burst.channel0 : burst.channel1)
                                hitBuffer.setSample (channel, i, burst.value);

                hit.processBlock (hitBuffer, midi);
                clean.processBlock (cleanBuffer, midi);

                // The burst block itself is not checked, since it is allowed to be spoiled.
                if (block > blocksBeforeBurst)
                    laterBlocksFinite = laterBlocksFinite && isFinite (hitBuffer);
            }

            EXPECT_TRUE (laterBlocksFinite);

            for (const auto analyser : { &QUORRELAudioProcessor::inputAnalyser, &QUORRELAudioProcessor::outputAnalyser })
            {
                const auto level = (hit.*analyser).getMagnitude (sineBin);
                const auto expected = (clean.*analyser).getMagnitude (sineBin);
                // This guard ensures the clean analyser really shows the sine, so the level ratio
                // below compares two meaningful magnitudes instead of dividing by near zero.
                ASSERT_GT (expected, 10.0f);
                EXPECT_NEAR (20.0f * std::log10 (level / expected), 0.0f, 0.5f)
                    << (analyser == &QUORRELAudioProcessor::inputAnalyser ? "input" : "output") << " analyser";
            }
        }
    }
}
} // namespace
