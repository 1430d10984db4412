#pragma once

#include <juce_core/juce_core.h>

// The texts a value is shown as, wherever it is shown: host parameter texts, the display's
// handle texts; and the readings of what a user types back.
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

// A typed text that starts with no number, or names a unit its parameter does not know, reads
// as NaN, which a parameter takes as "keep the present value".

/** The number a text starts with (NaN if none) and what follows it, in lower case, without the
    space around it. */
struct Reading
{
    double number;
    juce::String unit;
};
Reading read (const juce::String& text);

/** A unit a reading may name (in lower case; "" for none) and what it multiplies the number by. */
struct Unit
{
    const char* name;
    double scale;
};
/** The reading's number in the plain unit, or NaN when its unit is none of these. */
double inUnits (const Reading& reading, std::initializer_list<Unit> units);

/** "0.707": a bare number. */
float readNumber (const juce::String& text);
/** "-3.0 dB", "-3": decibels. */
float readDecibels (const juce::String& text);
/** "1.3 kHz", "1.3k", "381 Hz", "1300": hertz, or kilohertz where the text says so. */
float readFrequency (const juce::String& text);
} // namespace ValueText
