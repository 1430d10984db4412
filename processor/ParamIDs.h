#pragma once

#include <juce_core/juce_core.h>

// The 24 host parameter identifiers, shared by the processor and the editor.
namespace ParamIDs
{
inline const juce::String band1Gain { "band1_gain" };
inline const juce::String band2Gain { "band2_gain" };
inline const juce::String band3Gain { "band3_gain" };
inline const juce::String band4Gain { "band4_gain" };
inline const juce::String band5Gain { "band5_gain" };
inline const juce::String band6Gain { "band6_gain" };
inline const juce::String band7Gain { "band7_gain" };
inline const juce::String band1Freq { "band1_freq" };
inline const juce::String band2Freq { "band2_freq" };
inline const juce::String band3Freq { "band3_freq" };
inline const juce::String band4Freq { "band4_freq" };
inline const juce::String band5Freq { "band5_freq" };
inline const juce::String band6Freq { "band6_freq" };
inline const juce::String band7Freq { "band7_freq" };
inline const juce::String qGlobal { "q_global" };
inline const juce::String gainGlobal { "gain_global" };
inline const juce::String freqGlobal { "freq_global" };
inline const juce::String tone { "tone" };
inline const juce::String highCutEnabled { "highcut_enabled" };
inline const juce::String highCutFreq { "highcut_freq" };
inline const juce::String highCutQ { "highcut_q" };
inline const juce::String lowCutEnabled { "lowcut_enabled" };
inline const juce::String lowCutFreq { "lowcut_freq" };
inline const juce::String lowCutQ { "lowcut_q" };

/** "band" + n + "_gain" for band n (1..7). */
inline juce::String bandGain (int band) { return "band" + juce::String (band) + "_gain"; }
/** "band" + n + "_freq" for band n (1..7). */
inline juce::String bandFreq (int band) { return "band" + juce::String (band) + "_freq"; }

/** The frequency parameter of an element of the selected-band scheme: 0 low cut, 1..6 bands, 7 high cut. */
inline juce::String elementFreq (int element)
{
    if (element == 0)
        return lowCutFreq;

    return element == 7 ? highCutFreq : bandFreq (element);
}
} // namespace ParamIDs
