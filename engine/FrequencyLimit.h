#pragma once

#include <cmath>

// A section designed at or past half the sample rate folds over and can turn unstable, while the
// frequency ranges reach 20 kHz at any rate. Every design frequency is held a little below half
// the rate; from 44.1 kHz up that limit lies above 20 kHz and never acts.
namespace FrequencyLimit
{
inline constexpr double fractionOfRate = 0.49;

[[nodiscard]] inline double highestHz (double sampleRate) noexcept { return fractionOfRate * sampleRate; }

/** The frequency, or the highest the rate allows. NaN and infinities pass, for the designs' own guards. */
[[nodiscard]] inline double apply (double frequencyHz, double sampleRate) noexcept
{
    const auto highest = highestHz (sampleRate);
    return frequencyHz > highest && std::isfinite (frequencyHz) ? highest : frequencyHz;
}
} // namespace FrequencyLimit
