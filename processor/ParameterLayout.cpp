#include "PluginProcessor.h"
#include "ParamIDs.h"
#include "ValueText.h"

#include <cstring>

namespace
{
using TextFunction = juce::String (*) (float, int);
using ReadFunction = float (*) (const juce::String&);

juce::String gainToText (float value, int)             { return ValueText::gain (value); }
juce::String frequencyToText (float value, int)        { return ValueText::frequency (value); }
juce::String highCutFrequencyToText (float value, int) { return ValueText::kilohertz (value); }
juce::String lowCutFrequencyToText (float value, int)  { return ValueText::hertz (value); }
juce::String globalQToText (float value, int)          { return juce::String (value, 3); }
juce::String cutQToText (float value, int)             { return juce::String (value, 2); }

constexpr const char* darkWord = "Dark";
constexpr const char* brightWord = "Bright";
constexpr const char* neutralWord = "Neutral";

// Reads what tiltToText shows: "Dark -40%" (the word decides the side, so "Dark 40%" too),
// "Bright +40%", "Neutral"; a bare "-40%" is a signed percentage, a bare number the plain tone;
// any other unit reads as no number.
float toneFromText (const juce::String& text)
{
    const auto typed = text.trim();

    if (typed.startsWithIgnoreCase (neutralWord))
        return 0.5f;

    const bool dark = typed.startsWithIgnoreCase (darkWord);
    const bool bright = typed.startsWithIgnoreCase (brightWord);
    const auto wordLength = dark ? std::strlen (darkWord) : (bright ? std::strlen (brightWord) : 0);
    const auto reading = ValueText::read (typed.substring ((int) wordLength));

    if (! dark && ! bright && reading.unit.isEmpty())
        return (float) reading.number;

    const auto amount = ValueText::inUnits (reading, { { "", 1.0 }, { "%", 1.0 } });
    const auto percent = dark ? -std::abs (amount) : (bright ? std::abs (amount) : amount);
    return (float) (0.5 + percent / 200.0);   // the inverse of tiltToText's amount
}

// The framework's step-and-clamp, except that a value that is no number leaves the parameter where
// it stands. Hosts send NaN and texts parse to it; the framework would store it and play it. Every
// conversion of a parameter snaps, so this also serves its texts. The range is copied into the
// parameter, so the parameter is reached through a holder that the copies share.
class SnapKeepingPresentValue
{
public:
    explicit SnapKeepingPresentValue (float stepSize) : step (stepSize) {}

    /** Call once, right after the parameter is made, before anything converts through it. */
    void attach (const juce::AudioParameterFloat& parameter) noexcept { *owner = &parameter; }

    float operator() (float start, float end, float value) const noexcept
    {
        if (std::isnan (value))
            return (*owner)->get();

        // NormalisableRange::snapToLegalValue, bit for bit.
        value = start + step * std::floor ((value - start) / step + 0.5f);
        return (value <= start || end <= start) ? start : (value >= end ? end : value);
    }

private:
    float step;
    std::shared_ptr<const juce::AudioParameterFloat*> owner = std::make_shared<const juce::AudioParameterFloat*>();
};

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      float start, float end, float step, float skew,
                                                      float defaultValue, TextFunction toText, ReadFunction fromText)
{
    SnapKeepingPresentValue snap (step);
    // No conversion functions: the range maps with its own skew, as a plain range does.
    juce::NormalisableRange<float> range (start, end, {}, {}, snap);
    range.interval = step;
    range.skew = skew;

    auto parameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 0 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText).withValueFromStringFunction (fromText));
    snap.attach (*parameter);
    return parameter;
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch (const juce::String& id, const juce::String& name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false);
}
} // namespace

juce::String tiltToText (float tone, int)
{
    // Signed amount -1 (darkest) .. +1 (brightest), the same scale the tilt filter uses. The
    // tone's float steps sit a hair off the decimal, so a tiny bias keeps whole percentages whole.
    // Past the range it reads as the nearest end, and NaN as neutral: no cast below sees either.
    const auto amount = juce::jlimit (-1.0, 1.0, ((double) tone - 0.5) * 2.0);

    if (! (std::abs (amount) >= 0.01))
        return neutralWord;

    const auto percent = (int) (amount * 100.0 + std::copysign (1.0e-4, amount));
    return amount > 0.0 ? juce::String (brightWord) + " +" + juce::String (percent) + "%"
                        : juce::String (darkWord) + " " + juce::String (percent) + "%";
}

juce::AudioProcessorValueTreeState::ParameterLayout QUORRELAudioProcessor::createParameterLayout()
{
    // Band 7 is declared like the six before it; every band past the sixth takes band 6's default.
    constexpr int numLayoutBands = 7;
    const auto bandFrequencyDefault = [] (int band)
    { return defaultBandFrequencies[(size_t) juce::jmin (band, EQEngine::numBands) - 1]; };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int band = 1; band <= numLayoutBands; ++band)
        layout.add (makeFloat (ParamIDs::bandGain (band), "Band " + juce::String (band) + " Gain",
                               -30.0f, 30.0f, 0.1f, 1.0f, 0.0f, gainToText, ValueText::readDecibels));

    for (int band = 1; band <= numLayoutBands; ++band)
        layout.add (makeFloat (ParamIDs::bandFreq (band), "Band " + juce::String (band) + " Frequency",
                               20.0f, 20000.0f, 1.0f, 0.25f, bandFrequencyDefault (band), frequencyToText,
                               ValueText::readFrequency));

    layout.add (makeFloat (ParamIDs::qGlobal, "Q", 0.03f, 20.0f, 0.001f, 0.4f, defaultQ, globalQToText, ValueText::readNumber),
                makeFloat (ParamIDs::gainGlobal, "dB", -30.0f, 30.0f, 0.1f, 1.0f, 0.0f, gainToText, ValueText::readDecibels),
                makeFloat (ParamIDs::freqGlobal, "hz", 20.0f, 20000.0f, 1.0f, 0.25f, 1000.0f, frequencyToText,
                           ValueText::readFrequency),
                makeFloat (ParamIDs::tone, "Tone", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, tiltToText, toneFromText),
                makeSwitch (ParamIDs::highCutEnabled, "High Cut Enabled"),
                makeFloat (ParamIDs::highCutFreq, "High Cut Frequency", 1000.0f, 20000.0f, 10.0f, 0.5f, defaultHighCutFrequency,
                           highCutFrequencyToText, ValueText::readFrequency),
                makeFloat (ParamIDs::highCutQ, "High Cut Q", 0.5f, 2.0f, 0.1f, 1.0f, defaultQ, cutQToText, ValueText::readNumber),
                makeSwitch (ParamIDs::lowCutEnabled, "Low Cut Enabled"),
                makeFloat (ParamIDs::lowCutFreq, "Low Cut Frequency", 20.0f, 500.0f, 1.0f, 0.5f, defaultLowCutFrequency,
                           lowCutFrequencyToText, ValueText::readFrequency),
                makeFloat (ParamIDs::lowCutQ, "Low Cut Q", 0.5f, 2.0f, 0.1f, 1.0f, defaultQ, cutQToText, ValueText::readNumber));

    return layout;
}
