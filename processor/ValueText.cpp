#include "ValueText.h"

namespace ValueText
{
juce::String gain (float decibels) { return juce::String (decibels, 1) + " dB"; }
juce::String hertz (float frequencyHz)
{
    // The cast is undefined for NaN and past an int's reach; no hertz text goes that far.
    constexpr float reachHz = 1.0e9f;
    const auto wholeHz = std::isnan (frequencyHz) ? 0 : (int) juce::jlimit (-reachHz, reachHz, frequencyHz);
    return juce::String (wholeHz) + " Hz";
}

juce::String kilohertz (float frequencyHz) { return juce::String (frequencyHz / 1000.0f, 1) + " kHz"; }
juce::String frequency (float frequencyHz) { return frequencyHz < 1000.0f ? hertz (frequencyHz) : kilohertz (frequencyHz); }
} // namespace ValueText
