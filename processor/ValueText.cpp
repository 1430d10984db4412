#include "ValueText.h"

#include <limits>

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

Reading read (const juce::String& text)
{
    // The framework's own number reading, which is also what a text without a reader gets;
    // it leaves the pointer where it was when there is no number.
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto number = juce::CharacterFunctions::readDoubleValue (end);

    if (end == start)
        return { std::numeric_limits<double>::quiet_NaN(), {} };

    return { number, juce::String (end).trim().toLowerCase() };
}

float readNumber (const juce::String& text) { return (float) read (text).number; }

float readFrequency (const juce::String& text)
{
    const auto reading = read (text);
    return (float) (reading.unit.startsWith ("khz") ? reading.number * 1000.0 : reading.number);
}
} // namespace ValueText
