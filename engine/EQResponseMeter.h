#pragma once

#include <memory>
#include <utility>
#include <vector>
#include <juce_dsp/juce_dsp.h>
#include "EQEngine.h"

/**
    Measures the band engine's magnitude response for the display: a unit impulse through an
    engine of its own, 32768-point transform, 400 log-spaced (frequency Hz, level dB) points.
    Message thread only.
*/
class EQResponseMeter : public EQEngine
{
public:
    static constexpr int fftOrder = 15;
    static constexpr int numPoints = 400;

    EQResponseMeter();

    void prepare (double newSampleRate);

    void setParameters (const float (&gains)[numBands], const float (&freqs)[numBands], const float (&qs)[numBands],
                        const bool (&shelves)[numBands],
                        bool newLowCutEnabled, float newLowCutFreq, float newLowCutQ,
                        bool newHighCutEnabled, float newHighCutFreq, float newHighCutQ) noexcept;

    void measureImpulseResponse();

    /** 400 (frequency Hz, level dB) points, ascending; empty when not prepared. */
    [[nodiscard]] std::vector<std::pair<float, float>> getMagnitudeResponse (float minHz, float maxHz);

    [[nodiscard]] const std::vector<float>& getImpulse() const noexcept { return impulse; }

private:
    std::unique_ptr<juce::dsp::FFT> fft;
    int fftSize = 0;
    double meterSampleRate = 48000.0;
    std::vector<float> impulse;
    std::vector<float> fftBuffer;
};
