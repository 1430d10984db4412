#pragma once

#include <cstdint>
#include <vector>

/**
    Magnitudes of the forward transform of a real frame of 2^order samples: |X[k]| for the lower
    half of the bins, k = 0 .. size/2 - 1, unscaled (X[k] = sum of x[n] e^(-2 pi i k n / size)).

    The frame is transformed as a complex sequence of half the length (even samples real, odd
    samples imaginary) and then split into the real frame's bins, so no work goes into the
    mirrored upper half. Every table is made at construction; the transform itself allocates
    nothing. One caller at a time: the work buffers belong to the object.
*/
class RealFFT
{
public:
    /** order >= 3 (frames of 8 samples and more). Allocates. */
    explicit RealFFT (int order);

    [[nodiscard]] int getSize() const noexcept { return 2 * halfSize; }
    [[nodiscard]] int getNumBins() const noexcept { return halfSize; }

    /** Reads getSize() samples from frame, then writes getNumBins() magnitudes; the two may be
        the same storage, since the whole frame is read before the first magnitude is written. */
    void performMagnitudes (const float* frame, float* magnitudes) noexcept;

private:
    void loadWithFirstTwoStages (const float* frame) noexcept;
    void remainingStages() noexcept;
    void splitIntoPowers (float* powers) const noexcept;

    int halfSize;
    // Entry g: the bit-reversed index of point 4g, where group g of the first pass reads from.
    std::vector<std::uint32_t> firstPassSources;
    // Stage twiddles: entry h + j holds e^(-pi i j / h) for the stage that joins halves of h.
    std::vector<float> stageCos, stageSin;
    // Split twiddles: entry k holds e^(-2 pi i k / size).
    std::vector<float> splitCos, splitSin;
    std::vector<float> real, imag;
};
