#pragma once

#include <juce_core/juce_core.h>

// The texts a value is shown as, wherever it is shown: host parameter texts, the display's
// handle texts.
namespace ValueText
{
/** "-3.0 dB" */
juce::String gain (float decibels);
/** "381 Hz": the value truncated; NaN reads as 0. */
juce::String hertz (float frequencyHz);
/** "2.4 kHz": thousandths with one decimal. */
juce::String kilohertz (float frequencyHz);
/** Hertz below 1000, kilohertz from 1000 on. */
juce::String frequency (float frequencyHz);
} // namespace ValueText
