/*
 * Measures the inherited filter engine's magnitude response for a display. prepare sizes the
 * transform and buffers from fftOrder and hands the rate to the engine, and must run first, since
 * fftSize stays 0 until then and getMagnitudeResponse returns an empty list. setParameters snaps
 * the smoothers so the measurement shows no glide. getMagnitudeResponse calls
 * measureImpulseResponse, transforms the captured impulse, then samples log-spaced frequencies
 * between bins and converts them to dB.
 */
#include "EQResponseMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int warmUpBlocks = 10;
constexpr int warmUpBlockSize = 512;
// Silent bins report -200 dB instead of reaching log10 of zero.
constexpr float magnitudeFloor = 1.0e-10f;
} // namespace

EQResponseMeter::EQResponseMeter() = default;

void EQResponseMeter::prepare (double newSampleRate)
{
    meterSampleRate = newSampleRate;
    // fftOrder 15 gives 32768 samples.
    fftSize = 1 << fftOrder;
    fft = std::make_unique<juce::dsp::FFT> (fftOrder);
    impulse.resize ((size_t) fftSize);
    // The real-only transform works in place and needs twice the sample count.
    fftBuffer.resize ((size_t) fftSize * 2);
    EQEngine::prepare (newSampleRate);
}

void EQResponseMeter::setParameters (const float (&gains)[numBands], const float (&freqs)[numBands],
                                     const float (&qs)[numBands], const bool (&shelves)[numBands],
                                     bool newLowCutEnabled, float newLowCutFreq, float newLowCutQ,
                                     bool newHighCutEnabled, float newHighCutFreq, float newHighCutQ) noexcept
{
    EQEngine::setParameters (gains, freqs, qs, shelves, newLowCutEnabled, newLowCutFreq, newLowCutQ,
                             newHighCutEnabled, newHighCutFreq, newHighCutQ);

    // The measurement shows the settings themselves, not a glide towards them.
    snapSmoothers();
}

void EQResponseMeter::measureImpulseResponse()
{
    if (impulse.empty())
        return;

    std::fill (impulse.begin(), impulse.end(), 0.0f);
    impulse[0] = 1.0f;

    // Clears filter memories so a previous measurement cannot ring into this one.
    EQEngine::reset();

    juce::AudioBuffer<float> response (1, fftSize);
    response.copyFrom (0, 0, impulse.data(), fftSize);

    // Silent blocks let every per-block parameter step settle before the impulse goes in.
    juce::AudioBuffer<float> silence (1, warmUpBlockSize);

    for (int i = 0; i < warmUpBlocks; ++i)
    {
        silence.clear();
        process (silence);
    }

    process (response);
    std::copy (response.getReadPointer (0), response.getReadPointer (0) + fftSize, impulse.begin());
}

std::vector<std::pair<float, float>> EQResponseMeter::getMagnitudeResponse (float minHz, float maxHz)
{
    if (fftSize == 0 || meterSampleRate <= 0.0)
        return {};

    measureImpulseResponse();

    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    std::copy (impulse.begin(), impulse.end(), fftBuffer.begin());
    // Output is interleaved re/im pairs for the non-negative frequencies.
    fft->performRealOnlyForwardTransform (fftBuffer.data(), true);

    const auto binMagnitude = [this] (int bin)
    {
        const auto re = fftBuffer[(size_t) (2 * bin)];
        const auto im = fftBuffer[(size_t) (2 * bin + 1)];
        return std::sqrt (re * re + im * im);
    };

    const auto lnMin = std::log (minHz);
    const auto lnMax = std::log (maxHz);
    // For example, 20 to 20000 Hz over 400 points steps by ln(1000)/399 in log frequency.
    const auto step = (lnMax - lnMin) / (float) (numPoints - 1);
    const auto rate = (float) meterSampleRate;
    const auto topBin = fftSize / 2 - 1;
    const auto nyquistBin = fftSize / 2;

    std::vector<std::pair<float, float>> points;
    points.reserve ((size_t) numPoints);

    for (int j = 0; j < numPoints; ++j)
    {
        const auto frequency = juce::jlimit (minHz, maxHz, std::exp (lnMin + (float) j * step));
        // At 48 kHz, 1000 Hz lands on bin 32768*1000/48000 ≈ 682.67, so bins 682 and 683 mix
        // 33/67.
        const auto bin = (float) fftSize * frequency / rate;
        // Bins past topBin fall through to the last branch.
        const auto wholeBin = bin < (float) topBin ? (int) bin : topBin;
        float magnitude;

        if (wholeBin <= 0)
        {
            // Below bin 1 the DC value is taken without interpolation.
            magnitude = std::abs (fftBuffer[0]);
        }
        else if (wholeBin < topBin)
        {
            const auto lower = binMagnitude (wholeBin);
            magnitude = lower + (binMagnitude (wholeBin + 1) - lower) * (bin - (float) wholeBin);
        }
        else
        {
            // From the top bin on, interpolate towards the Nyquist bin and stop there.
            const auto position = std::min (bin, (float) nyquistBin);
            const auto lower = binMagnitude (topBin);
            magnitude = lower + (binMagnitude (nyquistBin) - lower) * (position - (float) topBin);
        }

        points.emplace_back (frequency, 20.0f * std::log10 (std::max (magnitude, magnitudeFloor)));
    }

    return points;
}
