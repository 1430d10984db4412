#pragma once

#include "RealFFT.h"

#include <array>
#include <atomic>
#include <vector>
#include <juce_dsp/juce_dsp.h>

/**
    Turns a mono sample stream into a smoothed 2048-bin magnitude spectrum (4096-point frames,
    Hann window, no overlap). pushSamples runs on the audio thread only; getSpectrum reads the
    shared magnitudes on the message thread without a lock (each value is a relaxed atomic).
*/
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;     // 4096
    static constexpr int fifoCapacity = 8192;
    static constexpr int numBins = fftSize / 2;        // 2048

    SpectrumAnalyser();

    /** Host preparation call: empties the FIFO and forgets the previous spectrum. */
    void prepare (double newSampleRate) noexcept;

    /** Audio thread: appends samples (what does not fit is dropped) and transforms one waiting frame. */
    void pushSamples (const float* data, int count) noexcept;

    using Magnitudes = std::array<float, numBins>;

    /** Any thread: the smoothed magnitudes as they stand, those too quiet to show read as 0, so
        two equal reads give the same spectrum. */
    void readMagnitudes (Magnitudes& out) const noexcept;

    /** 2048 decibel values (floor -100) with local-peak emphasis, from a read of the magnitudes. */
    static void toDecibels (const Magnitudes& magnitudes, Magnitudes& out) noexcept;

    /** Message thread: the two steps above into a vector of 2048. */
    void getSpectrum (std::vector<float>& out) const;

    /** Smoothed linear magnitude of one bin. Any thread. */
    [[nodiscard]] float getMagnitude (int bin) const noexcept { return magnitudes[(size_t) bin].load (std::memory_order_relaxed); }
    /** Samples waiting in the FIFO. Audio thread (or tests). */
    [[nodiscard]] int getNumSamplesWaiting() const noexcept { return fifo.getNumReady(); }
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

private:
    void processFFTBlock() noexcept;

    RealFFT fft { fftOrder };
    // The windowed frame, then its 2048 magnitudes in place.
    std::array<float, fftSize> fftData {};
    juce::AbstractFifo fifo { fifoCapacity };
    std::vector<float> fifoBuffer;
    std::array<float, fftSize> window {};
    std::vector<std::atomic<float>> magnitudes;
    float smoothing = 0.15f;
    double sampleRate = 44100.0;
};
