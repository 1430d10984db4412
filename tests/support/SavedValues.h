/*
 * Flattens what a processor saves into one float list: each parameter's normalised value, each
 * band Q, the two shelf flags as 0 or 1, and the two remembered Q values, so two snapshots compare
 * with ==.
 */
#pragma once

#include <vector>
#include "processor/PluginProcessor.h"

/** Every value a processor's save holds, for "nothing changed" checks. */
inline std::vector<float> savedValuesOf (QUORRELAudioProcessor& p)
{
    std::vector<float> values;

    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());

    for (auto& q : p.bandQ)
        values.push_back (q.load());

    values.insert (values.end(), { p.band1IsShelf ? 1.0f : 0.0f, p.band6IsShelf ? 1.0f : 0.0f,
                                   p.band1RememberedQ.load(), p.band6RememberedQ.load() });
    return values;
}
