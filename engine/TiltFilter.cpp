#include "TiltFilter.h"
#include "FrequencyLimit.h"

#include <array>
#include <cmath>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

constexpr float shelfQ = 0.707f;
constexpr float redesignThreshold = 0.001f;
constexpr double rampSeconds = 0.05;

// One shelf on one channel for the length of a block: the framework's second-order filter in
// the same order of operations (so the samples are bit for bit the same), with coefficients and
// memories in locals instead of a trip through memory per sample.
struct Section
{
    Section (const juce::dsp::IIR::Coefficients<float>& design, const std::array<float, 2>& memory) noexcept
    {
        const auto* c = design.getRawCoefficients();
        b0 = c[0];
        b1 = c[1];
        b2 = c[2];
        a1 = c[3];
        a2 = c[4];
        s1 = memory[0];
        s2 = memory[1];
    }

    float processSample (float input) noexcept
    {
        const auto output = (b0 * input) + s1;
        s1 = (b1 * input) - (a1 * output) + s2;
        s2 = (b2 * input) - (a2 * output);
        return output;
    }

    // A memory that caught a NaN or an infinity starts again from silence: a bad sample spoils
    // the block it arrives in and no later one.
    void storeMemory (std::array<float, 2>& memory) const noexcept
    {
        memory = std::isfinite (s1) && std::isfinite (s2) ? std::array<float, 2> { s1, s2 } : std::array<float, 2> {};
    }

    float b0, b1, b2, a1, a2, s1, s2;
};
} // namespace

TiltFilter::TiltFilter()
    : tiltSmoothed (0.5f),
      lowShelfDesign (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f),
      highShelfDesign (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)
{
}

void TiltFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto* memory : { &lowShelfLeft, &lowShelfRight, &highShelfLeft, &highShelfRight })
        memory->fill (0.0f);

    tiltSmoothed.reset (newSampleRate, rampSeconds);
    updateCoefficients (0);   // the smoother was just settled: it reads its target

    // At rest the detector keeps the shelves, but a design made for another rate puts their
    // corners elsewhere. The high shelf takes the corner the tone chose: the owner writes its own
    // only after this call, and one from an earlier prepare may still stand.
    // The change detector's record stays as it was: a redesign for the rate moves no later timing.
    if (designRate != sampleRate)
        design (toneHighShelfFreq);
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

    toneHighShelfFreq = highShelfFreq;
}

void TiltFilter::updateCoefficients (int numSamples) noexcept
{
    // The smoothed tone only decides when to redesign; the design uses the latest gains as they are.
    // It moves by the block's samples, so a change lands within the ramp's 50 ms at any block size.
    const auto smoothedTone = tiltSmoothed.skip (numSamples);

    if (std::abs (smoothedTone - lastTiltValue) < redesignThreshold)
        return;

    lastTiltValue = smoothedTone;
    design (highShelfFreq);
}

void TiltFilter::design (float highShelfCornerHz) noexcept
{
    designRate = sampleRate;

    // Assigned in place, into storage the constructor reserved: nothing is allocated.
    const auto limited = [this] (float frequencyHz) { return (float) FrequencyLimit::apply (frequencyHz, sampleRate); };
    lowShelfDesign = ArrayCoefficients::makeLowShelf (sampleRate, limited (lowShelfFreq), shelfQ,
                                                      juce::Decibels::decibelsToGain (lowShelfGainDb));
    highShelfDesign = ArrayCoefficients::makeHighShelf (sampleRate, limited (highShelfCornerHz), shelfQ,
                                                        juce::Decibels::decibelsToGain (highShelfGainDb));
}

void TiltFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    updateCoefficients (numSamples);

    Section lowLeft (lowShelfDesign, lowShelfLeft), highLeft (highShelfDesign, highShelfLeft);
    auto* left = buffer.getWritePointer (0);

    if (numChannels == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = highLeft.processSample (lowLeft.processSample (left[i]));
    }
    else
    {
        // Both channels in one loop: their two chains are independent and overlap in time.
        Section lowRight (lowShelfDesign, lowShelfRight), highRight (highShelfDesign, highShelfRight);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = highLeft.processSample (lowLeft.processSample (left[i]));
            right[i] = highRight.processSample (lowRight.processSample (right[i]));
        }

        lowRight.storeMemory (lowShelfRight);
        highRight.storeMemory (highShelfRight);
    }

    lowLeft.storeMemory (lowShelfLeft);
    highLeft.storeMemory (highShelfLeft);
}
