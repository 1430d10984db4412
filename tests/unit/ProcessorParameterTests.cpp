/*
 * Checks the processor's parameters as hosts and users meet them. The tests cover the order, ids
 * and names of the 24 parameters, where skewed ranges put their midpoints, the texts that values
 * show, how typed texts parse, and how NaN, infinities and texts without a number behave. Most
 * tests use ProcessorFixture's prepared processor. floatParametersAwayFromDefault first moves
 * every float parameter to position 0.37, so that keeping the present value can be told apart from
 * falling back to the default. The last two tests call tiltToText and ValueText::hertz directly,
 * without a parameter.
 */
#include "ProcessorFixture.h"

#include <limits>

#include "processor/ParamIDs.h"
#include "processor/ValueText.h"

namespace
{
using ProcessorParameters = ProcessorFixture;

// In the case tables, NaN marks an entry whose expected result is the parameter's present value.
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

/** The 22 float parameters, each moved off its default so that "the present value" means something. */
std::vector<juce::RangedAudioParameter*> floatParametersAwayFromDefault (QUORRELAudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> floats;

    for (auto* parameter : processor.getParameters())
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        {
            // Position 0.37 is a normalised value written as a host would; bool parameters are
            // skipped and keep their defaults.
            parameter->setValueNotifyingHost (0.37f);
            // Every AudioParameterFloat is a RangedAudioParameter, so this cast does not yield
            // null here.
            floats.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
        }
    }

    return floats;
}

TEST_F (ProcessorParameters, HostSeesTwentyFourParametersInOrderWithTheirNames)
{
    struct Expected { const char* id; const char* name; };
    const Expected expected[] {
        { "band1_gain", "Band 1 Gain" }, { "band2_gain", "Band 2 Gain" }, { "band3_gain", "Band 3 Gain" },
        { "band4_gain", "Band 4 Gain" }, { "band5_gain", "Band 5 Gain" }, { "band6_gain", "Band 6 Gain" },
        { "band7_gain", "Band 7 Gain" },
        { "band1_freq", "Band 1 Frequency" }, { "band2_freq", "Band 2 Frequency" }, { "band3_freq", "Band 3 Frequency" },
        { "band4_freq", "Band 4 Frequency" }, { "band5_freq", "Band 5 Frequency" }, { "band6_freq", "Band 6 Frequency" },
        { "band7_freq", "Band 7 Frequency" },
        { "q_global", "Q" }, { "gain_global", "dB" }, { "freq_global", "hz" }, { "tone", "Tone" },
        { "highcut_enabled", "High Cut Enabled" }, { "highcut_freq", "High Cut Frequency" }, { "highcut_q", "High Cut Q" },
        { "lowcut_enabled", "Low Cut Enabled" }, { "lowcut_freq", "Low Cut Frequency" }, { "lowcut_q", "Low Cut Q" },
    };

    const auto& parameters = processor.getParameters();
    // The counts must match before the loop indexes `expected`.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        // The index a host sees must equal the parameter's position in the list.
        EXPECT_EQ (parameter->getParameterIndex(), i);
        EXPECT_EQ (parameter->paramID, expected[i].id);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_TRUE (parameter->isAutomatable());
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        // Indices 18 and 21 are highcut_enabled and lowcut_enabled; every other parameter must be
        // a float.
        EXPECT_EQ (isSwitch, i == 18 || i == 21);
    }
}

TEST_F (ProcessorParameters, SkewedRangesPutTheirMidpointsWhereHostsExpectThem)
{
    struct Case { const char* id; float midpoint; float tolerance; };
    const Case cases[] {
        { "band1_freq", 1269.0f, 0.5f }, { "band7_freq", 1269.0f, 0.5f }, { "freq_global", 1269.0f, 0.5f },
        { "highcut_freq", 5750.0f, 0.5f }, { "lowcut_freq", 140.0f, 0.5f }, { "q_global", 3.560f, 0.0005f },
        { "band3_gain", 0.0f, 0.0001f }, { "tone", 0.5f, 0.0001f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.apvts.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        // convertFrom0to1 (0.5) is the plain value at the control's halfway point, which the
        // range's skew decides. The tolerance is half a hertz for frequencies and far tighter for
        // Q, gain and tone.
        EXPECT_NEAR (parameter->convertFrom0to1 (0.5f), c.midpoint, c.tolerance);
    }
}

TEST_F (ProcessorParameters, ValueTextsFollowTheUnitRules)
{
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] {
        { "band1_freq", 20.0f, "20 Hz" },        { "band2_freq", 999.0f, "999 Hz" },
        { "band3_freq", 1000.0f, "1.0 kHz" },    { "band7_freq", 20000.0f, "20.0 kHz" },
        { "freq_global", 1000.0f, "1.0 kHz" },   { "freq_global", 440.0f, "440 Hz" },
        { "highcut_freq", 1000.0f, "1.0 kHz" },  { "highcut_freq", 16000.0f, "16.0 kHz" },
        { "highcut_freq", 1050.0f, "1.0 kHz" },  { "highcut_freq", 1150.0f, "1.1 kHz" },
        { "lowcut_freq", 500.0f, "500 Hz" },     { "lowcut_freq", 20.0f, "20 Hz" },
        { "band1_gain", 0.0f, "0.0 dB" },        { "band6_gain", -30.0f, "-30.0 dB" },
        { "gain_global", 6.0f, "6.0 dB" },       { "gain_global", -2.5f, "-2.5 dB" },
        { "q_global", 0.707f, "0.707" },         { "q_global", 20.0f, "20.000" },
        { "lowcut_q", 1.5f, "1.50" },            { "highcut_q", 2.0f, "2.00" },
        { "tone", 0.5f, "Neutral" },             { "tone", 1.0f, "Bright +100%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        auto* parameter = processor.apvts.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        // Each plain value is turned into a position and shown with no length limit. The cases pin
        // the switch from whole hertz to one-decimal kilohertz at 1000, three decimals for the
        // global Q and two for the cut Qs.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 0), c.text);
    }
}

TEST_F (ProcessorParameters, CutQDefaultSitsBetweenStepsAndReadsSnapped)
{
    for (auto* id : { "lowcut_q", "highcut_q" })
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.apvts.getParameter (id);
        // The cut Qs' default position must map back to 0.7 in plain units and read as "0.70",
        // while q_global's default reads "0.707".
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), 0.7f);
        EXPECT_EQ (parameter->getCurrentValueAsText(), "0.70");
    }

    EXPECT_EQ (processor.apvts.getParameter ("q_global")->getCurrentValueAsText(), "0.707");
}

// A parameter snaps NaN to its present value; every number must snap and map exactly as the
// framework's plain range of the same start, end, step and skew does.
TEST_F (ProcessorParameters, NumbersSnapAndMapAsAPlainRangeDoes)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    juce::Random random (17);

    for (auto* parameter : floatParametersAwayFromDefault (processor))
    {
        SCOPED_TRACE (parameter->paramID);
        const auto& range = parameter->getNormalisableRange();
        // A framework range with the same start, end, interval and skew, without the parameter's
        // own conversions, serves as the reference.
        const juce::NormalisableRange<float> plain (range.start, range.end, range.interval, range.skew);
        int mismatches = 0;

        for (int i = 0; i <= 20000; ++i)
        {
            const auto position = (float) i / 20000.0f;
            // Spreads test values from 10% below the start to 10% above the end: a 0–100 range
            // gives values from -10 to 110, so clamping is exercised on both sides.
            const auto value = range.start + (range.end - range.start) * random.nextFloat() * 1.2f - 0.1f * (range.end - range.start);
            // Position to value must equal the reference followed by its snap; value to position
            // must equal the reference applied after snapping, so out-of-range values clamp the
            // same way.
            mismatches += parameter->convertFrom0to1 (position) != plain.snapToLegalValue (plain.convertFrom0to1 (position)) ? 1 : 0;
            mismatches += parameter->convertTo0to1 (value) != plain.convertTo0to1 (plain.snapToLegalValue (value)) ? 1 : 0;
        }

        // Infinities, the exact ends and ±1e30 must snap to the same legal value in both ranges.
        for (const float value : { inf, -inf, range.start, range.end, -1.0e30f, 1.0e30f })
            mismatches += range.snapToLegalValue (value) != plain.snapToLegalValue (value) ? 1 : 0;

        EXPECT_EQ (mismatches, 0);
    }
}

TEST_F (ProcessorParameters, EveryShownTextReadsBackAsTheSameValue)
{
    for (auto* parameter : floatParametersAwayFromDefault (processor))
    {
        const auto& range = parameter->getNormalisableRange();
        std::vector<float> positions { parameter->getDefaultValue(),
                                       parameter->convertTo0to1 (parameter->convertFrom0to1 (parameter->getDefaultValue()) + range.interval) };

        for (int tenth = 0; tenth <= 10; ++tenth)
            positions.push_back ((float) tenth / 10.0f);

        // 999 and 1000 Hz straddle the switch from hertz to kilohertz; they are added only where
        // the range covers them.
        for (const float hertz : { 999.0f, 1000.0f })
            if (range.getRange().contains (hertz))
                positions.push_back (parameter->convertTo0to1 (hertz));

        for (const auto position : positions)
        {
            const auto text = parameter->getText (position, 0);
            SCOPED_TRACE (parameter->paramID + " shows \"" + text + "\"");
            // Only the text must survive the round trip, not the exact position: the shown text
            // parsed back must show the same text.
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 0), text);
        }
    }
}

TEST_F (ProcessorParameters, TypedTextsReadInTheUnitsTheyName)
{
    struct Case { const char* id; const char* text; float value; };   // NaN: the present value stays
    const Case cases[] {
        { "band1_freq", "1300", 1300.0f },        { "band1_freq", "1.3 kHz", 1300.0f },    { "band1_freq", "1.3khz", 1300.0f },
        { "band1_freq", "1.3 KHZ", 1300.0f },     { "band1_freq", " 2.5 kHz ", 2500.0f },  { "band1_freq", "440 Hz", 440.0f },
        { "band1_freq", "440hz", 440.0f },        { "band1_freq", "440 HZ", 440.0f },      { "band1_freq", "kHz", nan },
        { "freq_global", "20 kHz", 20000.0f },    { "highcut_freq", "12.0 kHz", 12000.0f }, { "highcut_freq", "12000", 12000.0f },
        { "highcut_freq", "12", 1000.0f },        { "lowcut_freq", "100 Hz", 100.0f },     { "lowcut_freq", "0.1 kHz", 100.0f },
        { "band3_gain", "-3.0 dB", -3.0f },       { "band3_gain", "-3db", -3.0f },         { "gain_global", "+6 DB", 6.0f },
        { "gain_global", "6", 6.0f },             { "gain_global", "dB", nan },            { "q_global", "0.707", 0.707f },
        { "q_global", "2.5", 2.5f },              { "lowcut_q", "1.5", 1.5f },             { "highcut_q", "x", nan },
        { "tone", "Dark -80%", 0.1f },            { "tone", "Dark 40%", 0.3f },            { "tone", "dark -40 %", 0.3f },
        { "tone", "Bright +26%", 0.63f },         { "tone", "BRIGHT 50%", 0.75f },         { "tone", "Neutral", 0.5f },
        { "tone", "neutral", 0.5f },              { "tone", "-40%", 0.3f },                { "tone", "40%", 0.7f },
        { "tone", "0.3", 0.3f },                  { "tone", "Dark", nan },                 { "tone", "abc", nan },
        // "k" alone is kilohertz; any space, a no-break one too, may stand before a unit; a unit
        // the parameter does not know gives no number rather than the plain unit.
        { "band1_freq", "1.3k", 1300.0f },        { "band1_freq", "1.3 k", 1300.0f },      { "band1_freq", "2k", 2000.0f },
        { "band1_freq", "2K", 2000.0f },          { "freq_global", "0.5k", 500.0f },       { "highcut_freq", "12 k", 12000.0f },
        { "lowcut_freq", "0.1k", 100.0f },        { "band1_freq", "1.3\u00a0kHz", 1300.0f }, { "band1_freq", "1.3\u202fk", 1300.0f },
        { "band1_freq", "440\u00a0Hz", 440.0f },  { "band1_freq", "\u00a0440\u00a0Hz\u00a0", 440.0f }, { "band1_freq", "1.3\tkHz", 1300.0f },
        { "band3_gain", "-3\u00a0dB", -3.0f },    { "tone", "Dark -40\u00a0%", 0.3f },
        { "band1_freq", "1.3 MHz", nan },         { "band1_freq", "1.3 kg", nan },         { "band1_freq", "1.3 khzz", nan },
        { "band1_freq", "440 dB", nan },          { "band1_freq", "1,3 kHz", nan },        { "band1_freq", "1.3 k Hz", nan },
        { "highcut_freq", "12 kHz!", nan },       { "lowcut_freq", "100 ms", nan },        { "band3_gain", "-3 Hz", nan },
        { "gain_global", "6 dBFS", nan },         { "q_global", "0.7 dB", nan },           { "lowcut_q", "1.5 Hz", nan },
        { "tone", "40 dB", nan },                 { "tone", "Dark 40 Hz", nan },           { "tone", "Bright +20 dB", nan },
    };

    // Called for its side effect alone: every float parameter moves to 0.37, so NaN cases can tell
    // the present value from the default.
    floatParametersAwayFromDefault (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        auto* parameter = processor.apvts.getParameter (c.id);
        // Results are compared in plain units after convertFrom0to1, so snapping on either side
        // cancels out. Tone percentages map to 0.5 ± p / 200 (Dark below, Bright above): "Bright
        // +26%" gives 0.5 + 0.13 = 0.63. A bare "12" for highcut_freq is not read as kilohertz;
        // the case expects 1000.
        const auto expected = std::isnan (c.value) ? parameter->getValue() : parameter->convertTo0to1 (c.value);
        // Decodes the literal's bytes as UTF-8, so the escaped no-break and narrow no-break spaces
        // arrive as single characters.
        const auto typed = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (typed)), parameter->convertFrom0to1 (expected));
    }
}

TEST_F (ProcessorParameters, TextsWithoutANumberLeaveThePresentValue)
{
    struct Case { const char* text; float value; };   // NaN: the present value
    // "inf" and "-inf" map to the range's two ends, positions 1 and 0; the other texts carry no
    // number at all.
    const Case cases[] { { "nan", nan }, { "NaN", nan }, { "-nan", nan }, { "", nan }, { "abc", nan }, { "inf", 1.0f }, { "-inf", 0.0f } };

    for (auto* parameter : floatParametersAwayFromDefault (processor))
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (parameter->paramID + " \"" + c.text + "\"");
            const auto value = parameter->getValueForText (c.text);
            // The returned position must equal the present one exactly, not just show the same
            // text.
            EXPECT_EQ (value, std::isnan (c.value) ? parameter->getValue() : c.value);
        }
    }
}

TEST_F (ProcessorParameters, TextOfNoNumberIsThePresentValuesText)
{
    for (auto* parameter : floatParametersAwayFromDefault (processor))
    {
        SCOPED_TRACE (parameter->paramID);

        for (const float value : { nan, -nan })
            EXPECT_EQ (parameter->getText (value, 0), parameter->getCurrentValueAsText());
    }
}

TEST (TiltText, ReadsNeutralInsideTheDeadBandAndSignedPercentagesOutside)
{
    struct Case { float tone; const char* text; };
    // Values within 0.004 of 0.5 read Neutral; outside that, the percentage is (tone − 0.5) × 200
    // rounded, so 0.506 gives 1.2, shown as +1%, and 0.63 gives +26%.
    const Case cases[] {
        { 0.5f, "Neutral" },      { 0.504f, "Neutral" },    { 0.496f, "Neutral" },
        { 0.51f, "Bright +2%" },  { 0.49f, "Dark -2%" },    { 0.506f, "Bright +1%" },
        { 0.75f, "Bright +50%" }, { 0.3f, "Dark -40%" },    { 0.63f, "Bright +26%" },
        { 1.0f, "Bright +100%" }, { 0.0f, "Dark -100%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tone);
        EXPECT_EQ (tiltToText (c.tone, 0), c.text);
    }
}

// Texts are also made without a parameter (the display's handles). No value may reach an integer
// cast it does not fit: a tone reads as the nearest legal one, hertz, which knows no range, as 0.
TEST (ValueTextOfNonFinite, NeverCastsItToAnInteger)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // NaN tone reads as Neutral and the infinities as the two ends, so none of them reaches the
    // integer cast.
    EXPECT_EQ (tiltToText (nan, 0), juce::String ("Neutral"));
    EXPECT_EQ (tiltToText (-nan, 0), juce::String ("Neutral"));
    EXPECT_EQ (tiltToText (inf, 0), juce::String ("Bright +100%"));
    EXPECT_EQ (tiltToText (-inf, 0), juce::String ("Dark -100%"));
    // Hertz have no range to snap into, so NaN reads as 0 Hz.
    EXPECT_EQ (ValueText::hertz (nan), juce::String ("0 Hz"));
}
} // namespace
