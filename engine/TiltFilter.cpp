#include "TiltFilter.h"

#include <cmath>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

constexpr float shelfQ = 0.707f;
constexpr float redesignThreshold = 0.001f;
constexpr double rampSecondsPerBlock = 0.05;
} // namespace

TiltFilter::TiltFilter()
    : tiltSmoothed (0.5f),
      // Second order from the start, so no filter ever changes order (which would reallocate
      // its state on the audio thread). Unity until the first design, which comes before any sample.
      lowShelfCoefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)),
      highShelfCoefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    for (auto* filter : { &lowShelfLeft, &lowShelfRight })
        filter->coefficients = lowShelfCoefficients;

    for (auto* filter : { &highShelfLeft, &highShelfRight })
        filter->coefficients = highShelfCoefficients;

    for (auto* filter : { &lowShelfLeft, &lowShelfRight, &highShelfLeft, &highShelfRight })
        filter->reset();
}

void TiltFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto* filter : { &lowShelfLeft, &lowShelfRight, &highShelfLeft, &highShelfRight })
        filter->reset();

    tiltSmoothed.reset (newSampleRate, rampSecondsPerBlock);
    updateCoefficients();
}

void TiltFilter::setLowShelfFrequency (float frequencyHz) noexcept
{
    lowShelfFreq = juce::jlimit (100.0f, 1000.0f, frequencyHz);
}

void TiltFilter::setHighShelfFrequency (float frequencyHz) noexcept
{
    highShelfFreq = juce::jlimit (2000.0f, 16000.0f, frequencyHz);
}

void TiltFilter::setTilt (float tone) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, tone);
    tiltSmoothed.setTargetValue (t);

    const auto lean = (t - 0.5f) * 2.0f;
    lowShelfGainDb = -lean * 10.0f;

    // The darker side cuts deeper and lower than the brighter side boosts.
    if (lean < 0.0f)
    {
        highShelfFreq = 3500.0f;
        highShelfGainDb = lean * 12.0f;
    }
    else
    {
        highShelfFreq = 4500.0f;
        highShelfGainDb = lean * 10.0f;
    }
}

void TiltFilter::updateCoefficients() noexcept
{
    // The smoothed tone only decides when to redesign; the design uses the latest gains as they are.
    const auto smoothedTone = tiltSmoothed.getNextValue();

    if (std::abs (smoothedTone - lastTiltValue) < redesignThreshold)
        return;

    lastTiltValue = smoothedTone;

    // Written in place: both channels' filters hold these objects, and nothing is allocated.
    *lowShelfCoefficients = ArrayCoefficients::makeLowShelf (sampleRate, lowShelfFreq, shelfQ,
                                                             juce::Decibels::decibelsToGain (lowShelfGainDb));
    *highShelfCoefficients = ArrayCoefficients::makeHighShelf (sampleRate, highShelfFreq, shelfQ,
                                                               juce::Decibels::decibelsToGain (highShelfGainDb));
}

void TiltFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    updateCoefficients();

    auto* left = buffer.getWritePointer (0);

    if (numChannels == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = highShelfLeft.processSample (lowShelfLeft.processSample (left[i]));

        return;
    }

    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = highShelfLeft.processSample (lowShelfLeft.processSample (left[i]));
        right[i] = highShelfRight.processSample (lowShelfRight.processSample (right[i]));
    }
}
