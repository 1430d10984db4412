#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Closed-form reference maths for the engine tests: textbook biquad designs (Audio EQ Cookbook)
// and their exact frequency response, written independently of the engine's own code.
namespace enginetest
{
constexpr double pi = 3.14159265358979323846;

struct Biquad
{
    double b0, b1, b2, a1, a2;   // normalised: a0 = 1
};

inline Biquad normalise (double b0, double b1, double b2, double a0, double a1, double a2)
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

inline Biquad peak (double fs, double f0, double gainDb, double q)
{
    const auto A = std::pow (10.0, gainDb / 40.0), w = 2.0 * pi * f0 / fs, alpha = std::sin (w) / (2.0 * q);
    return normalise (1.0 + alpha * A, -2.0 * std::cos (w), 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * std::cos (w), 1.0 - alpha / A);
}

inline Biquad shelf (bool low, double fs, double f0, double gainDb, double q)
{
    const auto A = std::pow (10.0, gainDb / 40.0), w = 2.0 * pi * f0 / fs, cw = std::cos (w);
    const auto t = 2.0 * std::sqrt (A) * std::sin (w) / (2.0 * q);
    const auto s = low ? 1.0 : -1.0;   // the high shelf is the low shelf with cos w and b1/a1 mirrored
    return normalise (A * ((A + 1.0) - s * (A - 1.0) * cw + t),
                      s * 2.0 * A * ((A - 1.0) - s * (A + 1.0) * cw),
                      A * ((A + 1.0) - s * (A - 1.0) * cw - t),
                      (A + 1.0) + s * (A - 1.0) * cw + t,
                      -s * 2.0 * ((A - 1.0) + s * (A + 1.0) * cw),
                      (A + 1.0) + s * (A - 1.0) * cw - t);
}

inline Biquad pass (bool highPass, double fs, double f0, double q)
{
    const auto w = 2.0 * pi * f0 / fs, cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    const auto edge = highPass ? (1.0 + cw) : (1.0 - cw);
    return normalise (edge / 2.0, highPass ? -edge : edge, edge / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

/** H(e^jw) of one section at f. */
inline std::complex<double> response (const Biquad& c, double f, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto z2 = z1 * z1;
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

inline double magnitude (const Biquad& c, double f, double fs) { return std::abs (response (c, f, fs)); }

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** Level in dB of an impulse response at f, by a direct transform at that one frequency. */
inline double responseDb (const std::vector<float>& impulseResponse, double f, double fs)
{
    std::complex<double> sum;
    const auto step = std::polar (1.0, -2.0 * pi * f / fs);
    auto phasor = std::complex<double> (1.0);

    for (const auto h : impulseResponse)
    {
        sum += (double) h * phasor;
        phasor *= step;
    }

    return toDb (std::abs (sum));
}
} // namespace enginetest
