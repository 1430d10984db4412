/*
 * Times two pairs of kernels on fixed noise: RealFFT's magnitude transform against
 * juce::dsp::FFT's frequency-only forward transform at the analyser's frame size, and TiltFilter's
 * block processing against two juce IIR shelves per channel run one sample at a time. Each loop
 * restores its input from data built once before timing, so every iteration starts from the same
 * samples. DoNotOptimize and ClobberMemory keep the results from being dropped. The two ratio
 * registrations pair each kernel with its framework counterpart for the summary printed after the
 * runs.
 */
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/RealFFT.h"
#include "engine/SpectrumAnalyser.h"
#include "engine/TiltFilter.h"

namespace
{
// Taken from the analyser's own constant so the noise frame matches the transforms, which both
// benchmarks build from SpectrumAnalyser::fftOrder.
constexpr int frameSize = SpectrumAnalyser::fftSize;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The fixed seed gives every run and every benchmark identical noise; nextFloat's [0, 1) is mapped
// to [-1, 1).
std::vector<float> makeNoise (int length)
{
    std::vector<float> noise ((size_t) length);
    juce::Random random (3);

    for (auto& sample : noise)
        sample = random.nextFloat() * 2.0f - 1.0f;

    return noise;
}

// Both transforms start every iteration from the same windowed-looking frame, so the copy is
// common to both; the framework's transform works in place in a buffer twice the frame's size.
void BM_RealFFTMagnitudes (benchmark::State& state)
{
    RealFFT fft (SpectrumAnalyser::fftOrder);
    const auto frame = makeNoise (frameSize);
    std::vector<float> work ((size_t) frameSize * 2);

    for (auto _ : state)
    {
        std::copy (frame.begin(), frame.end(), work.begin());
        fft.performMagnitudes (work.data(), work.data());
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
}

void BM_FrameworkFFTMagnitudes (benchmark::State& state)
{
    juce::dsp::FFT fft (SpectrumAnalyser::fftOrder);
    const auto frame = makeNoise (frameSize);
    std::vector<float> work ((size_t) frameSize * 2);

    for (auto _ : state)
    {
        std::copy (frame.begin(), frame.end(), work.begin());
        // The transform writes across the whole buffer, so the second half is cleared as well;
        // without this, each iteration would start from the previous iteration's output.
        std::fill (work.begin() + frameSize, work.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform (work.data());
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
}

//==============================================================================
juce::AudioBuffer<float> makeStereoNoise()
{
    // Twice a block of noise is drawn and split, so the left and right channels get different
    // halves rather than identical signals.
    const auto noise = makeNoise (2 * blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, noise.data() + channel * blockSize, blockSize);

    return buffer;
}

void BM_TiltFilterBlock (benchmark::State& state)
{
    TiltFilter tilt;
    tilt.setTilt (0.8f);
    tilt.prepare (sampleRate);
    const auto noise = makeStereoNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        // Called inside the loop, so whatever setTilt does per block is counted in the time.
        tilt.setTilt (0.8f);
        tilt.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        benchmark::ClobberMemory();
    }
}

// The same two shelves per channel through the framework's filter, one sample at a time.
void BM_FrameworkShelvesBlock (benchmark::State& state)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    // Low shelf at 250 Hz cut by 6 dB and high shelf at 4500 Hz raised by 6 dB, both at Q 0.707.
    const auto low = Coefficients::makeLowShelf (sampleRate, 250.0f, 0.707f, juce::Decibels::decibelsToGain (-6.0f));
    const auto high = Coefficients::makeHighShelf (sampleRate, 4500.0f, 0.707f, juce::Decibels::decibelsToGain (6.0f));
    // Each channel needs its own filter objects for state, while the two filters of one shelf
    // share a coefficient object.
    juce::dsp::IIR::Filter<float> lowLeft (low), lowRight (low), highLeft (high), highRight (high);
    const auto noise = makeStereoNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        // Denormal flushing covers the whole iteration, so decaying filter state cannot slow the
        // per-sample loop.
        juce::ScopedNoDenormals noDenormals;
        buffer.makeCopyOf (noise, true);
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < blockSize; ++i)
        {
            // Low shelf first, then high shelf, sample by sample, with no block processing.
            left[i] = highLeft.processSample (lowLeft.processSample (left[i]));
            right[i] = highRight.processSample (lowRight.processSample (right[i]));
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (BM_RealFFTMagnitudes);
BENCHMARK (BM_FrameworkFFTMagnitudes);
BENCHMARK (BM_TiltFilterBlock);
BENCHMARK (BM_FrameworkShelvesBlock);

// Each ratio is printed as the first benchmark's time divided by the second's.
QUORREL_BENCH_RATIO ("4096-point magnitudes / framework transform", "BM_RealFFTMagnitudes", "BM_FrameworkFFTMagnitudes");
QUORREL_BENCH_RATIO ("tilt filter block / framework filters per sample", "BM_TiltFilterBlock", "BM_FrameworkShelvesBlock");
