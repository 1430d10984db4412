#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/SpectrumAnalyser.h"

namespace
{
constexpr int frame = SpectrumAnalyser::fftSize;
constexpr int bins = SpectrumAnalyser::numBins;
// A unit sine centred on a bin settles at half the Hann window's sum: 2047.5 / 2.
constexpr double settledPeak = 1023.75;

// A whole number of periods per frame, so the sine sits exactly on `bin`.
std::vector<float> binCentredSine (int bin, int length, float amplitude = 1.0f)
{
    std::vector<float> v ((size_t) length);

    for (size_t i = 0; i < v.size(); ++i)
        v[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * bin * (double) i / frame);

    return v;
}

std::vector<float> spectrumOf (const SpectrumAnalyser& analyser)
{
    std::vector<float> out;
    analyser.getSpectrum (out);
    return out;
}

//==============================================================================
TEST (SpectrumAnalyser, ReadsTheRaisedFloorUntilTheFirstFrame)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    for (const auto pushed : { 0, 4095 })
    {
        SCOPED_TRACE (::testing::Message() << pushed << " samples pushed");
        const auto loud = binCentredSine (10, pushed, 100.0f);
        analyser.pushSamples (loud.data(), pushed);
        const auto spectrum = spectrumOf (analyser);

        ASSERT_EQ (spectrum.size(), (size_t) bins);

        for (const auto level : spectrum)
            ASSERT_EQ (level, -94.0f);
    }

    EXPECT_EQ (analyser.getNumSamplesWaiting(), 4095);
}

TEST (SpectrumAnalyser, TransformsOneFrameEvery4096SamplesAndDropsWhatDoesNotFit)
{
    {
        SCOPED_TRACE ("exactly one frame");
        SpectrumAnalyser analyser;
        analyser.prepare (48000.0);
        const auto sine = binCentredSine (64, frame);
        analyser.pushSamples (sine.data(), frame);

        EXPECT_EQ (analyser.getNumSamplesWaiting(), 0);
        EXPECT_NEAR (analyser.getMagnitude (64), 0.85 * settledPeak, 0.5);
    }
    {
        SCOPED_TRACE ("10000 samples at once");
        SpectrumAnalyser analyser;
        analyser.prepare (48000.0);

        // 8191 fit; the tail is a much louder sine that must never reach a frame.
        auto samples = binCentredSine (64, 10000);
        const auto loudTail = binCentredSine (64, 10000, 1000.0f);
        std::copy (loudTail.begin() + 8191, loudTail.end(), samples.begin() + 8191);

        analyser.pushSamples (samples.data(), 10000);
        EXPECT_EQ (analyser.getNumSamplesWaiting(), 4095);
        EXPECT_NEAR (analyser.getMagnitude (64), 0.85 * settledPeak, 0.5) << "one frame only";

        // One more sample completes the second frame from samples 4096 to 8190 and this one.
        const float next = samples[8191] / 1000.0f;
        analyser.pushSamples (&next, 1);
        EXPECT_EQ (analyser.getNumSamplesWaiting(), 0);
        EXPECT_NEAR (analyser.getMagnitude (64), 0.9775 * settledPeak, 0.5);
    }
}

TEST (SpectrumAnalyser, ABinCentredSineSettlesAndItsPeakIsEmphasised)
{
    SpectrumAnalyser analyser;
    analyser.prepare (44100.0);
    const auto sine = binCentredSine (100, 20 * frame);

    // Pushed in host-sized blocks; a frame is transformed inside the call that completes it.
    for (size_t start = 0; start < sine.size(); start += 512)
        analyser.pushSamples (sine.data() + start, 512);

    EXPECT_NEAR (analyser.getMagnitude (100), settledPeak, 0.5);
    EXPECT_NEAR (analyser.getMagnitude (101), settledPeak / 2.0, 0.5);

    const auto spectrum = spectrumOf (analyser);
    const auto peakDb = 20.0 * std::log10 (settledPeak);
    EXPECT_NEAR (spectrum[100], peakDb + 6.0, 0.05);
    EXPECT_NEAR (spectrum[99], peakDb - 6.02, 0.05) << "6 dB under the local peak: no emphasis";
    EXPECT_NEAR (spectrum[101], peakDb - 6.02, 0.05);
}

TEST (SpectrumAnalyser, PrepareForgetsTheSpectrumAndTheWaitingSamples)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    const auto sine = binCentredSine (30, frame + 1000);
    analyser.pushSamples (sine.data(), (int) sine.size());
    ASSERT_GT (analyser.getMagnitude (30), 100.0f);

    analyser.prepare (96000.0);

    EXPECT_EQ (analyser.getNumSamplesWaiting(), 0);
    EXPECT_EQ (analyser.getSampleRate(), 96000.0);

    for (const auto level : spectrumOf (analyser))
        ASSERT_EQ (level, -94.0f);

    analyser.pushSamples (sine.data(), frame);
    EXPECT_NEAR (analyser.getMagnitude (30), 0.85 * settledPeak, 0.5) << "smoothing restarts from zero";
}

// A frame that holds a NaN or an infinity would leave every bin non-finite for good, a trace the
// display can only draw as its floor. Such a frame is passed over; the next one counts as usual.
TEST (SpectrumAnalyser, AFrameWithANonFiniteSampleLeavesTheMagnitudesAsTheyWere)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        SpectrumAnalyser analyser;
        analyser.prepare (48000.0);
        const auto sine = binCentredSine (40, 4 * frame);
        analyser.pushSamples (sine.data(), frame);
        analyser.pushSamples (sine.data() + frame, frame);

        std::vector<float> before;
        for (int k = 0; k < bins; ++k)
            before.push_back (analyser.getMagnitude (k));

        auto spoiled = std::vector<float> (sine.begin() + 2 * frame, sine.begin() + 3 * frame);
        spoiled[1234] = bad;
        analyser.pushSamples (spoiled.data(), frame);

        for (int k = 0; k < bins; ++k)
            ASSERT_EQ (analyser.getMagnitude (k), before[(size_t) k]) << "bin " << k;

        analyser.pushSamples (sine.data() + 3 * frame, frame);
        EXPECT_NEAR (analyser.getMagnitude (40), 0.85 * settledPeak + 0.15 * before[40], 0.5);
    }
}

// Two frames of noise: each bin holds 0.85 |X2[k]| + 0.15 x 0.85 |X1[k]|, where Xi is the
// framework's transform of frame i under a symmetric Hann window, unscaled.
TEST (SpectrumAnalyser, MagnitudesAreTheSmoothedTransformOfTheWindowedFrames)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    juce::dsp::FFT framework (SpectrumAnalyser::fftOrder);
    juce::Random random (5);
    std::vector<double> expected ((size_t) bins, 0.0);

    for (int f = 0; f < 2; ++f)
    {
        std::vector<float> samples ((size_t) frame), windowed ((size_t) frame * 2, 0.0f);

        for (int n = 0; n < frame; ++n)
        {
            samples[(size_t) n] = random.nextFloat() * 2.0f - 1.0f;
            const auto w = 0.5 * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * n / (frame - 1)));
            windowed[(size_t) n] = (float) (samples[(size_t) n] * w);
        }

        framework.performFrequencyOnlyForwardTransform (windowed.data());

        for (size_t k = 0; k < expected.size(); ++k)
            expected[k] = 0.85 * windowed[k] + 0.15 * expected[k];

        // In two uneven pieces: the frame is transformed inside the call that completes it.
        analyser.pushSamples (samples.data(), 1000);
        analyser.pushSamples (samples.data() + 1000, frame - 1000);
    }

    const auto peak = *std::max_element (expected.begin(), expected.end());

    for (int k = 0; k < bins; ++k)
        ASSERT_NEAR (analyser.getMagnitude (k), expected[(size_t) k], 1.0e-5 * peak) << "bin " << k;
}
} // namespace
