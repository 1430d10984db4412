/*
 * Checks RealFFT's magnitudes three ways: against a direct double-precision DFT on noise for
 * several sizes, against hand-worked magnitudes for pure tones, and against juce::dsp::FFT's
 * frequency-only transform when run in place. Noise frames come from seeded juce::Random, so every
 * run sees the same samples. magnitudesOf and expectCloseRelativeToPeak are shared by the tests.
 * Tolerances are set as a fraction of the reference's largest bin, so small bins are judged
 * against the overall level rather than their own size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "engine/RealFFT.h"

namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// The same seed always gives the same frame, and each sample lies in [-1, 1) because nextFloat is
// in [0, 1).
std::vector<float> noise (int length, int seed)
{
    std::vector<float> v ((size_t) length);
    juce::Random random (seed);

    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;

    return v;
}

// |X[k]| for k below size / 2 by the definition, in double.
std::vector<double> directMagnitudes (const std::vector<float>& frame)
{
    const auto size = frame.size();
    // Only size / 2 results are kept to match getNumBins, so the Nyquist bin is left out.
    std::vector<double> cosines (size), sines (size), result (size / 2);

    // One period of cosine and sine is tabulated once, so the inner loop only looks values up.
    for (size_t n = 0; n < size; ++n)
    {
        cosines[n] = std::cos (twoPi * (double) n / (double) size);
        sines[n] = std::sin (twoPi * (double) n / (double) size);
    }

    for (size_t k = 0; k < result.size(); ++k)
    {
        double re = 0.0, im = 0.0;

        for (size_t n = 0; n < size; ++n)
        {
            // Reducing k * n modulo size keeps the table index in range without changing the
            // angle: with size 8, k = 3 and n = 5 give 15 % 8 = 7, and 2π·15/8 lands on the same
            // point as 2π·7/8.
            const auto phase = (k * n) % size;
            re += frame[n] * cosines[phase];
            // The minus sign gives the forward transform's e^(-i·2πkn/N).
            im -= frame[n] * sines[phase];
        }

        result[k] = std::hypot (re, im);
    }

    return result;
}

std::vector<float> magnitudesOf (RealFFT& fft, const std::vector<float>& frame)
{
    // The output starts at -1, so a bin the transform never writes fails the comparison, since a
    // real magnitude is never negative.
    std::vector<float> out ((size_t) fft.getNumBins(), -1.0f);
    fft.performMagnitudes (frame.data(), out.data());
    return out;
}

void expectCloseRelativeToPeak (const std::vector<float>& actual, const std::vector<double>& expected, double relativeTolerance)
{
    ASSERT_EQ (actual.size(), expected.size());
    const auto peak = *std::max_element (expected.begin(), expected.end());
    // A zero peak would make the tolerance zero, so a silent reference is refused outright.
    ASSERT_GT (peak, 0.0);

    for (size_t k = 0; k < actual.size(); ++k)
        ASSERT_NEAR (actual[k], expected[k], relativeTolerance * peak) << "bin " << k;
}

//==============================================================================
class RealFFTOrders : public ::testing::TestWithParam<int> {};

TEST_P (RealFFTOrders, MatchesTheDefinitionOnNoise)
{
    const auto order = GetParam();
    const auto size = 1 << order;
    RealFFT fft (order);

    ASSERT_EQ (fft.getSize(), size);
    ASSERT_EQ (fft.getNumBins(), size / 2);

    // A first frame leaves the work buffers full; the second must not depend on it.
    magnitudesOf (fft, noise (size, 100 + order));
    const auto frame = noise (size, order);
    expectCloseRelativeToPeak (magnitudesOf (fft, frame), directMagnitudes (frame), 1.0e-5);
}

// Every stage layout: the first radix-4 pass alone, with one radix-2 stage left over, with pairs
// of stages, and the analyser's size.
INSTANTIATE_TEST_SUITE_P (Sizes, RealFFTOrders, ::testing::Values (3, 4, 5, 6, 7, 10, 11, 12));

TEST (RealFFT, PureTonesLandInTheirBinOnly)
{
    // Order 10 gives 1024 samples and 512 bins.
    constexpr int order = 10, size = 1 << order, bins = size / 2;

    struct Case
    {
        const char* name;
        std::function<double (int)> signal;
        int bin;
        double magnitude;
    };

    // Expected magnitudes follow from the DFT: a constant 0.5 sums to 0.5 × 1024 = 512 in bin 0,
    // and a unit cosine on a bin gives N/2 = 512. A 0.25 sine gives 0.25 × 512 = 128 = size / 8.
    // The alternation belongs to bin 512, which is not among the bins, so its case uses bin -1 and
    // expects zero everywhere.
    const Case cases[] = {
        { "constant 0.5", [] (int) { return 0.5; }, 0, 0.5 * size },
        { "cosine on bin 1", [] (int n) { return std::cos (twoPi * n / size); }, 1, size / 2.0 },
        { "sine on bin 3, amplitude 0.25", [] (int n) { return 0.25 * std::sin (twoPi * 3 * n / size); }, 3, size / 8.0 },
        { "cosine on the top bin", [] (int n) { return std::cos (twoPi * (bins - 1) * n / size); }, bins - 1, size / 2.0 },
        { "alternation at half the rate: in no bin", [] (int n) { return n % 2 == 0 ? 1.0 : -1.0; }, -1, 0.0 },
    };

    RealFFT fft (order);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> frame ((size_t) size);

        for (int n = 0; n < size; ++n)
            frame[(size_t) n] = (float) c.signal (n);

        const auto magnitudes = magnitudesOf (fft, frame);

        for (int k = 0; k < bins; ++k)
            ASSERT_NEAR (magnitudes[(size_t) k], k == c.bin ? c.magnitude : 0.0, 2.0e-3) << "bin " << k;
    }
}

//==============================================================================
// The analyser used to take its spectrum from the framework's transform; in place, as the
// analyser runs it, the lower half of the bins must agree.
TEST (RealFFT, AgreesWithTheFrameworkTransformInPlace)
{
    // Order 12 gives 4096 samples, the size whose lower half is compared.
    constexpr int order = 12, size = 1 << order;

    struct Case
    {
        const char* name;
        std::function<float (int)> signal;
    };

    const Case cases[] = {
        { "noise", [noisy = noise (size, 7)] (int n) { return noisy[(size_t) n]; } },
        { "between-bin tone and offset", [] (int n) { return 0.3f + (float) std::sin (twoPi * 100.37 * n / size); } },
        { "single sample at an odd index", [] (int n) { return n == 1001 ? 1.0f : 0.0f; } },
        { "windowed quiet tone", [] (int n) { return 1.0e-3f * (float) ((1.0 - std::cos (twoPi * n / (size - 1))) * std::sin (twoPi * 0.21 * n)); } },
    };

    RealFFT ours (order);
    juce::dsp::FFT framework (order);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The framework's buffer is twice the size because its frequency-only transform works in
        // an array of 2 × size floats.
        std::vector<float> inPlace ((size_t) size), theirs ((size_t) size * 2, 0.0f);

        for (int n = 0; n < size; ++n)
            inPlace[(size_t) n] = theirs[(size_t) n] = c.signal (n);

        // Passing the same pointer as input and output is the in-place case under test.
        ours.performMagnitudes (inPlace.data(), inPlace.data());
        framework.performFrequencyOnlyForwardTransform (theirs.data());

        // Only the first size / 2 values of the in-place buffer are bins; the rest are not
        // compared.
        const std::vector<float> magnitudes (inPlace.begin(), inPlace.begin() + size / 2);
        expectCloseRelativeToPeak (magnitudes, { theirs.begin(), theirs.begin() + size / 2 }, 1.0e-5);
    }
}
} // namespace
