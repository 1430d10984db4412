#pragma once

// A cut slope of k x 12 dB/oct (k = 1..6 cascaded second-order stages) travels as a single
// float "slope code": 0.1, 2.08, 4.06, 6.04, 8.02, 10.0. Every site that turns a code back
// into a stage count (engine, Q knob snapping, Q text, display) uses stagesForCode, so the
// audio, the curve and the labels always agree.
namespace SlopeCode
{
inline constexpr int minStages = 1;
inline constexpr int maxStages = 6;

/** The code of k stages, computed in single precision in this exact order. */
[[nodiscard]] float codeForStages (int stages) noexcept;

/** Nearest stage count for a code (halves away from zero); below 0.1 or NaN gives 1, above 10 gives 6. */
[[nodiscard]] int stagesForCode (float code) noexcept;

/** The exact code of the stage count nearest to the given value. */
[[nodiscard]] inline float snap (float code) noexcept { return codeForStages (stagesForCode (code)); }

/** Slope in dB per octave for a code, e.g. 48 for 6.04. */
[[nodiscard]] inline int decibelsPerOctave (float code) noexcept { return stagesForCode (code) * 12; }
} // namespace SlopeCode
