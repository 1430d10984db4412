/*
 * The audio thread writes samples into a ring FIFO. Each time a full 4096-sample frame waits, it
 * is windowed, reduced to 2048 magnitudes in place and blended into the shared atomic bins.
 * Readers load those bins relaxed, zero the quiet ones, and convert them to decibels with local
 * peaks lifted.
 */
#include "SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float silentMagnitude = 0.0001f;
constexpr float floorDb = -100.0f;
constexpr int peakNeighbourhood = 3;
constexpr float peakEmphasisRangeDb = 3.0f;
constexpr float peakEmphasisSlope = 2.0f;
} // namespace

SpectrumAnalyser::SpectrumAnalyser()
    : fifoBuffer ((size_t) fifoCapacity, 0.0f),
      magnitudes ((size_t) numBins)
{
    for (auto& magnitude : magnitudes)
        magnitude.store (0.0f, std::memory_order_relaxed);

    // Symmetric Hann: both ends are zero.
    for (size_t j = 0; j < window.size(); ++j)
        window[j] = 0.5f * (1.0f - std::cos (2.0f * juce::MathConstants<float>::pi * (float) j / (float) (fftSize - 1)));
}

void SpectrumAnalyser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    fifo.reset();
    fftData.fill (0.0f);

    for (auto& magnitude : magnitudes)
        magnitude.store (0.0f, std::memory_order_relaxed);
}

void SpectrumAnalyser::pushSamples (const float* data, int count) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // A negative count writes nothing; the FIFO grants at most its free space, so the excess is
    // dropped, in two regions when the ring wraps.
    fifo.prepareToWrite (std::max (count, 0), start1, size1, start2, size2);

    std::copy (data, data + size1, fifoBuffer.begin() + start1);
    std::copy (data + size1, data + size1 + size2, fifoBuffer.begin() + start2);
    fifo.finishedWrite (size1 + size2);

    // One frame per push at most: with 8192 slots, a second waiting frame is handled on the next
    // push.
    if (fifo.getNumReady() >= fftSize)
        processFFTBlock();
}

void SpectrumAnalyser::processFFTBlock() noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (fftSize, start1, size1, start2, size2);

    if (size1 + size2 < fftSize)
        return;

    // The frame may wrap, so the second region continues the window from offset size1.
    std::transform (fifoBuffer.begin() + start1, fifoBuffer.begin() + start1 + size1,
                    window.begin(), fftData.begin(), std::multiplies<float>());
    std::transform (fifoBuffer.begin() + start2, fifoBuffer.begin() + start2 + size2,
                    window.begin() + size1, fftData.begin() + size1, std::multiplies<float>());
    // The frame is consumed whole, so frames never overlap.
    fifo.finishedRead (fftSize);

    fft.performMagnitudes (fftData.data(), fftData.data());

    // Weights in locals: the compiler would reload a member after every atomic store.
    const auto keep = smoothing, take = 1.0f - smoothing;

    // A frame that held a NaN or an infinity is passed over: it would leave the bins non-finite
    // for good, and the display could only draw them as its floor.
    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        const auto previous = magnitudes[k].load (std::memory_order_relaxed);
        // New frame weighted 0.85, history 0.15: previous 1.0 and new 2.0 give 1.85.
        const auto next = take * fftData[k] + keep * previous;

        if (std::isfinite (next))
            magnitudes[k].store (next, std::memory_order_relaxed);
    }
}

void SpectrumAnalyser::readMagnitudes (Magnitudes& out) const noexcept
{
    for (size_t k = 0; k < out.size(); ++k)
    {
        const auto magnitude = magnitudes[k].load (std::memory_order_relaxed);
        // Values at or below 0.0001 (-80 dB) read as exact 0.
        out[k] = magnitude > silentMagnitude ? magnitude : 0.0f;
    }
}

void SpectrumAnalyser::toDecibels (const Magnitudes& magnitudes, Magnitudes& out) noexcept
{
    Magnitudes levels;

    // Bins read as silent sit at -100 dB, below the -80 dB of the smallest shown value.
    for (size_t k = 0; k < levels.size(); ++k)
        levels[k] = magnitudes[k] > silentMagnitude ? juce::Decibels::gainToDecibels (magnitudes[k]) : floorDb;

    // A bin that stands out of its neighbourhood is lifted, so peaks read clearly on the display.
    for (int k = 0; k < numBins; ++k)
    {
        const auto first = levels.begin() + std::max (0, k - peakNeighbourhood);
        const auto last = levels.begin() + std::min (numBins - 1, k + peakNeighbourhood) + 1;
        const auto level = levels[(size_t) k];
        // The neighbourhood includes k, so belowPeak is never negative; it spans up to 3 bins each
        // side, fewer at the ends.
        const auto belowPeak = *std::max_element (first, last) - level;

        // A bin within 3 dB of its neighbourhood's peak gains twice the shortfall from 3 dB: the
        // peak itself gains 6 dB, a bin 1 dB below gains 4.
        out[(size_t) k] = belowPeak < peakEmphasisRangeDb ? level + (peakEmphasisRangeDb - belowPeak) * peakEmphasisSlope
                                                          : level;
    }
}

void SpectrumAnalyser::getSpectrum (std::vector<float>& out) const
{
    Magnitudes read, levels;
    readMagnitudes (read);
    toDecibels (read, levels);
    out.assign (levels.begin(), levels.end());
}
