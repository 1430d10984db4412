/*
 * Drives a processor the way a host would, one 512-sample stereo block per processBlock call. Each
 * sample is a sine at 0.4 times `level` plus seeded uniform noise up to 0.05 times `level`, and
 * the same sample goes to both channels. The phase carries over between play calls, so consecutive
 * calls continue one unbroken tone.
 */
#pragma once

#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include "processor/PluginProcessor.h"

/** Plays a tone with a little noise through a processor in 512-sample blocks, as a host would. */
class TonePlayer
{
public:
    TonePlayer (QUORRELAudioProcessor& p, double rate, double hz) : processor (p), sampleRate (rate), frequency (hz) {}

    /** `level` 0 plays silence. */
    void play (int blocks, float level)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto s = level * (0.4f * (float) std::sin (phase) + 0.05f * random.nextFloat());
                /* The phase step per sample is 2π·f/rate; 1000 Hz at 48000 Hz advances about 0.131
                   rad per sample. */
                phase += juce::MathConstants<double>::twoPi * frequency / sampleRate;
                block.setSample (0, i, s);
                block.setSample (1, i, s);
            }
            processor.processBlock (block, midi);
        }
    }

private:
    QUORRELAudioProcessor& processor;
    double sampleRate, frequency;
    juce::AudioBuffer<float> block { 2, 512 };
    juce::MidiBuffer midi;
    juce::Random random { 17 };
    double phase = 0.0;
};
