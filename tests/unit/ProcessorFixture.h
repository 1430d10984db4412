/*
 * Helpers shared by the processor tests. fillNoise fills a buffer with seeded uniform noise.
 * sameOutput sends one such block through two processors and compares the results exactly.
 * ProcessorFixture gives each test a processor that SetUp prepares at 48 kHz with 512-sample
 * blocks, plus parameter reads and writes in plain units, runs of silent blocks and a sine-gain
 * measurement.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

// Every sample lies in [-1, 1); the same seed and buffer size give the same noise.
inline void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}

// Both processors take the same block of noise; their outputs must agree bit for bit.
inline ::testing::AssertionResult sameOutput (QUORRELAudioProcessor& actual, QUORRELAudioProcessor& expected, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    fillNoise (buffer, seed);
    // The copy gives both processors identical input, since each processBlock overwrites its
    // buffer in place.
    juce::AudioBuffer<float> reference (buffer);
    juce::MidiBuffer midi;

    actual.processBlock (buffer, midi);
    expected.processBlock (reference, midi);

    // Channels 0 and 1 are compared with exact float equality, and the first mismatch is reported
    // along with both values.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (buffer.getSample (channel, i) != reference.getSample (channel, i))
                return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << ": " << buffer.getSample (channel, i)
                                                     << " instead of " << reference.getSample (channel, i);

    return ::testing::AssertionSuccess();
}

// A prepared processor plus the few moves every processor test makes: write a parameter as the
// system does, run blocks, read back plain values.
class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override { processor.prepareToPlay (sampleRate, blockSize); }

    void set (const juce::String& id, float plainValue) { ParameterAccess::write (processor.apvts, id, plainValue); }
    float get (const juce::String& id) const { return ParameterAccess::read (processor.apvts, id); }

    // The buffer is cleared before every block, so each block feeds silence whatever the previous
    // output left in it.
    void processBlocks (int numBlocks, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    /** Steady-state gain in dB of a sine at the given frequency (both channels, second half measured). */
    double measureGainDb (double frequencyHz, double seconds = 1.0)
    {
        // With the defaults this is 48000 samples; the loop runs while start < total, so it
        // processes 94 whole blocks (48128 samples).
        const int total = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double inSquares = 0.0, outSquares = 0.0;

        for (int start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // Phase comes from the absolute sample index, so the 0.25-amplitude sine continues
                // without a jump across blocks.
                const auto x = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * frequencyHz * (start + i) / sampleRate));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            // Only blocks starting at or after total / 2 count: with one second that is start
            // 24064 (block 47) onward, which lets the output settle first.
            const bool measured = start >= total / 2;

            if (measured)
                for (int i = 0; i < blockSize; ++i)
                    inSquares += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

            processor.processBlock (buffer, midi);

            if (measured)
                for (int i = 0; i < blockSize; ++i)
                    outSquares += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }

        // Power ratio in dB of output to input energy, both summed over channel 0 of the measured
        // blocks.
        return 10.0 * std::log10 (outSquares / inSquares);
    }

    // 20 * log10 (1.4125) is about +3.0 dB.
    static double outputStageDb() { return 20.0 * std::log10 (1.4125); }

    QUORRELAudioProcessor processor;
};
