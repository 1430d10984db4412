/*
 * Maps k stages linearly onto codes 0.1 to 10 by their 12k dB/oct slope, and a code back to the
 * nearest k.
 */
#include "SlopeCode.h"

#include <cmath>

namespace SlopeCode
{
float codeForStages (int stages) noexcept
{
    const auto k = stages < minStages ? minStages : (stages > maxStages ? maxStages : stages);
    // For 4 stages: 36 x 9.9 / 60 + 0.1 = 6.04.
    return (float) (k * 12 - 12) * 9.9f / 60.0f + 0.1f;
}

int stagesForCode (float code) noexcept
{
    auto slopeDbPerOctave = (code - 0.1f) * 60.0f / 9.9f + 12.0f;

    // Written so that NaN lands on the lower limit.
    if (! (slopeDbPerOctave >= 12.0f))
        slopeDbPerOctave = 12.0f;
    else if (slopeDbPerOctave > 72.0f)
        slopeDbPerOctave = 72.0f;

    const auto stages = (int) std::round (slopeDbPerOctave / 12.0f);
    return stages < minStages ? minStages : (stages > maxStages ? maxStages : stages);
}
} // namespace SlopeCode
