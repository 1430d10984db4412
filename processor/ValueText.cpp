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

namespace
{
// Typed and pasted texts put no-break spaces between a number and its unit too; the framework's
// white space test does not know them everywhere.
bool isSpace (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isWhitespace (c) || c == 0x00a0 || c == 0x2007 || c == 0x202f;
}

juce::String::CharPointerType endOfSpace (juce::String::CharPointerType text)
{
    while (isSpace (*text))
        ++text;

    return text;
}

juce::String withoutTrailingSpace (juce::String::CharPointerType text)
{
    auto end = text;

    for (auto p = text; ! p.isEmpty();)
        if (! isSpace (p.getAndAdvance()))
            end = p;

    return { text, end };
}
} // namespace

Reading read (const juce::String& text)
{
    // The framework's own number reading, which is also what a text without a reader gets;
    // it leaves the pointer where it was when there is no number.
    const auto start = endOfSpace (text.getCharPointer());
    auto end = start;
    const auto number = juce::CharacterFunctions::readDoubleValue (end);

    if (end == start)
        return { std::numeric_limits<double>::quiet_NaN(), {} };

    return { number, withoutTrailingSpace (endOfSpace (end)).toLowerCase() };
}

double inUnits (const Reading& reading, std::initializer_list<Unit> units)
{
    for (const auto& unit : units)
        if (reading.unit == unit.name)
            return reading.number * unit.scale;

    return std::numeric_limits<double>::quiet_NaN();
}

float readNumber (const juce::String& text) { return (float) inUnits (read (text), { { "", 1.0 } }); }
float readDecibels (const juce::String& text) { return (float) inUnits (read (text), { { "", 1.0 }, { "db", 1.0 } }); }

float readFrequency (const juce::String& text)
{
    return (float) inUnits (read (text), { { "", 1.0 }, { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } });
}
} // namespace ValueText
