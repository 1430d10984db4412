#include "RealFFT.h"

#include <cmath>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

std::uint32_t reverseBits (std::uint32_t value, int numBits) noexcept
{
    std::uint32_t result = 0;

    for (int bit = 0; bit < numBits; ++bit, value >>= 1)
        result = (result << 1) | (value & 1u);

    return result;
}

struct Quarters
{
    float* __restrict r0;
    float* __restrict i0;
    float* __restrict r1;
    float* __restrict i1;
    float* __restrict r2;
    float* __restrict i2;
    float* __restrict r3;
    float* __restrict i3;
};

// Two radix-2 stages at once over one group of four quarters of h points each: the stage of
// half-length h joins quarter 0 with 1 and 2 with 3 (twiddle e^(-pi i j / h)), the stage of
// half-length 2h joins 0 with 2 and 1 with 3 (e^(-pi i j / 2h), times -i for the second pair).
// The quarters never overlap and come by value (so no store can move them): the loop vectorises.
void twoStages (Quarters q, const float* __restrict w1r, const float* __restrict w1i,
                const float* __restrict w2r, const float* __restrict w2i, int h) noexcept
{
    for (int j = 0; j < h; ++j)
    {
        const auto t1r = q.r1[j] * w1r[j] - q.i1[j] * w1i[j], t1i = q.r1[j] * w1i[j] + q.i1[j] * w1r[j];
        const auto t3r = q.r3[j] * w1r[j] - q.i3[j] * w1i[j], t3i = q.r3[j] * w1i[j] + q.i3[j] * w1r[j];

        const auto a0r = q.r0[j] + t1r, a0i = q.i0[j] + t1i;
        const auto a1r = q.r0[j] - t1r, a1i = q.i0[j] - t1i;
        const auto a2r = q.r2[j] + t3r, a2i = q.i2[j] + t3i;
        const auto a3r = q.r2[j] - t3r, a3i = q.i2[j] - t3i;

        const auto u2r = a2r * w2r[j] - a2i * w2i[j], u2i = a2r * w2i[j] + a2i * w2r[j];
        // a3 times the twiddle times -i.
        const auto u3r = a3r * w2i[j] + a3i * w2r[j], u3i = a3i * w2i[j] - a3r * w2r[j];

        q.r0[j] = a0r + u2r;
        q.i0[j] = a0i + u2i;
        q.r2[j] = a0r - u2r;
        q.i2[j] = a0i - u2i;
        q.r1[j] = a1r + u3r;
        q.i1[j] = a1i + u3i;
        q.r3[j] = a1r - u3r;
        q.i3[j] = a1i - u3i;
    }
}

// One radix-2 stage over one group: the lower half joins the upper half turned by the twiddles.
void oneStage (float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
               const float* __restrict wr, const float* __restrict wi, int h) noexcept
{
    for (int j = 0; j < h; ++j)
    {
        const auto br = r1[j] * wr[j] - i1[j] * wi[j];
        const auto bi = r1[j] * wi[j] + i1[j] * wr[j];
        const auto ar = r0[j], ai = i0[j];
        r0[j] = ar + br;
        i0[j] = ai + bi;
        r1[j] = ar - br;
        i1[j] = ai - bi;
    }
}

// In place. The library call is not vectorised by every compiler (it may have to set errno for
// a negative argument, which a sum of squares never is), so use the vector instruction directly.
void takeSquareRoots (float* data, int count) noexcept
{
    int i = 0;

   #if JUCE_USE_SIMD && defined (__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (data + i, _mm_sqrt_ps (_mm_loadu_ps (data + i)));
   #elif JUCE_USE_SIMD && (defined (__aarch64__) || defined (_M_ARM64))
    for (; i + 4 <= count; i += 4)
        vst1q_f32 (data + i, vsqrtq_f32 (vld1q_f32 (data + i)));
   #endif

    for (; i < count; ++i)
        data[i] = std::sqrt (data[i]);
}
} // namespace

RealFFT::RealFFT (int order)
    : halfSize (1 << (order - 1)),
      firstPassSources ((size_t) halfSize / 4),
      stageCos ((size_t) halfSize), stageSin ((size_t) halfSize),
      splitCos ((size_t) halfSize), splitSin ((size_t) halfSize),
      real ((size_t) halfSize), imag ((size_t) halfSize)
{
    jassert (order >= 3);

    for (std::uint32_t group = 0; group < (std::uint32_t) halfSize / 4; ++group)
        firstPassSources[group] = reverseBits (4 * group, order - 1);

    // Twiddles in double, rounded once.
    for (int h = 4; h < halfSize; h *= 2)
    {
        for (int j = 0; j < h; ++j)
        {
            stageCos[(size_t) (h + j)] = (float) std::cos (pi * j / h);
            stageSin[(size_t) (h + j)] = (float) -std::sin (pi * j / h);
        }
    }

    for (int k = 0; k < halfSize; ++k)
    {
        splitCos[(size_t) k] = (float) std::cos (pi * k / halfSize);
        splitSin[(size_t) k] = (float) -std::sin (pi * k / halfSize);
    }
}

void RealFFT::performMagnitudes (const float* frame, float* magnitudes) noexcept
{
    loadWithFirstTwoStages (frame);
    remainingStages();
    splitIntoPowers (magnitudes);
    takeSquareRoots (magnitudes, halfSize);
}

void RealFFT::loadWithFirstTwoStages (const float* frame) noexcept
{
    // The complex sequence is z[n] = frame[2n] + i frame[2n + 1]. Each group of four outputs takes
    // its inputs in bit-reversed order, which for a group starting at 4g are the points at
    // rev(4g) + 0, M/2, M/4 and 3M/4; their first two stages need no multiplication (twiddles 1, -i).
    const auto quarter = (size_t) halfSize / 4;
    float* __restrict re = real.data();
    float* __restrict im = imag.data();

    for (size_t group = 0; group < quarter; ++group)
    {
        const auto* z0 = frame + 2 * firstPassSources[group];
        const auto* z1 = z0 + 4 * quarter;   // + M/2 points
        const auto* z2 = z0 + 2 * quarter;   // + M/4 points
        const auto* z3 = z0 + 6 * quarter;   // + 3M/4 points

        const auto sum01r = z0[0] + z1[0], sum01i = z0[1] + z1[1];
        const auto diff01r = z0[0] - z1[0], diff01i = z0[1] - z1[1];
        const auto sum23r = z2[0] + z3[0], sum23i = z2[1] + z3[1];
        const auto diff23r = z2[0] - z3[0], diff23i = z2[1] - z3[1];

        const auto n = 4 * group;
        re[n] = sum01r + sum23r;
        im[n] = sum01i + sum23i;
        re[n + 2] = sum01r - sum23r;
        im[n + 2] = sum01i - sum23i;
        re[n + 1] = diff01r + diff23i;
        im[n + 1] = diff01i - diff23r;
        re[n + 3] = diff01r - diff23i;
        im[n + 3] = diff01i + diff23r;
    }
}

void RealFFT::remainingStages() noexcept
{
    auto* re = real.data();
    auto* im = imag.data();
    int h = 4;

    for (; 4 * h <= halfSize; h *= 4)
    {
        for (int start = 0; start < halfSize; start += 4 * h)
        {
            const Quarters q { re + start, im + start, re + start + h, im + start + h,
                               re + start + 2 * h, im + start + 2 * h, re + start + 3 * h, im + start + 3 * h };
            twoStages (q, stageCos.data() + h, stageSin.data() + h, stageCos.data() + 2 * h, stageSin.data() + 2 * h, h);
        }
    }

    // An odd number of stages leaves one, joining the two halves of the whole sequence.
    if (h < halfSize)
        oneStage (re, im, re + h, im + h, stageCos.data() + h, stageSin.data() + h, h);
}

void RealFFT::splitIntoPowers (float* powers) const noexcept
{
    // Z = transform of z; the even and odd samples' transforms are E[k] = (Z[k] + conj Z[M-k]) / 2
    // and O[k] = (Z[k] - conj Z[M-k]) / 2i, and X[k] = E[k] + W^k O[k], W = e^(-2 pi i / size).
    const float* __restrict re = real.data();
    const float* __restrict im = imag.data();
    const float* __restrict wr = splitCos.data();
    const float* __restrict wi = splitSin.data();
    float* __restrict out = powers;

    out[0] = (re[0] + im[0]) * (re[0] + im[0]);

    for (int k = 1; k < halfSize; ++k)
    {
        const auto mirror = halfSize - k;
        const auto evenR = 0.5f * (re[k] + re[mirror]);
        const auto evenI = 0.5f * (im[k] - im[mirror]);
        const auto oddR = 0.5f * (im[k] + im[mirror]);
        const auto oddI = 0.5f * (re[mirror] - re[k]);
        const auto xr = evenR + (wr[k] * oddR - wi[k] * oddI);
        const auto xi = evenI + (wr[k] * oddI + wi[k] * oddR);
        out[k] = xr * xr + xi * xi;
    }
}
