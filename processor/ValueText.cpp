#include "ValueText.h"

namespace ValueText
{
juce::String gain (float decibels) { return juce::String (decibels, 1) + " dB"; }
juce::String hertz (float frequencyHz) { return juce::String ((int) frequencyHz) + " Hz"; }
juce::String kilohertz (float frequencyHz) { return juce::String (frequencyHz / 1000.0f, 1) + " kHz"; }
juce::String frequency (float frequencyHz) { return frequencyHz < 1000.0f ? hertz (frequencyHz) : kilohertz (frequencyHz); }
} // namespace ValueText
