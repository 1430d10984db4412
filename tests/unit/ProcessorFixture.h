#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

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
        const int total = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double inSquares = 0.0, outSquares = 0.0;

        for (int start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * frequencyHz * (start + i) / sampleRate));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            const bool measured = start >= total / 2;

            if (measured)
                for (int i = 0; i < blockSize; ++i)
                    inSquares += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

            processor.processBlock (buffer, midi);

            if (measured)
                for (int i = 0; i < blockSize; ++i)
                    outSquares += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }

        return 10.0 * std::log10 (outSquares / inSquares);
    }

    static double outputStageDb() { return 20.0 * std::log10 (1.4125); }

    QUORRELAudioProcessor processor;
};
