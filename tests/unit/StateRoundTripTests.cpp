#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "support/SavedValues.h"
#include "support/StateEnvelope.h"
#include "support/StateFillers.h"

// A state the plug-in restores must come back from its own save as the same state: the next load
// takes the save, plays what the first played and saves the very same text. A state that cannot
// keep that promise is refused as a whole, and a refused or damaged state changes nothing.
namespace
{
juce::MemoryBlock saveOf (QUORRELAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void restore (QUORRELAudioProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

/** What an instance plays, element by element, and what a host reads of its parameters. */
std::vector<float> played (QUORRELAudioProcessor& p)
{
    const auto s = p.settingsInPlay();
    std::vector<float> values;

    for (int i = 0; i < EQEngine::numBands; ++i)
        values.insert (values.end(), { s.gain[i], s.freq[i], s.q[i], s.isShelf[i] ? 1.0f : 0.0f });

    values.insert (values.end(), { s.lowCutEnabled ? 1.0f : 0.0f, s.lowCutFreq, s.lowCutQ,
                                   s.highCutEnabled ? 1.0f : 0.0f, s.highCutFreq, s.highCutQ,
                                   ParameterAccess::read (p.apvts, ParamIDs::tone) });
    return values;
}

/** Every value a save holds, and the selection, which a restore clears. */
std::vector<float> everyValue (QUORRELAudioProcessor& p)
{
    auto values = savedValuesOf (p);
    values.push_back ((float) p.selectedBand.load());
    return values;
}

using Edit = std::function<void (QUORRELAudioProcessor&)>;

struct RoundTrip
{
    bool restored = false;
    std::string fault;   // empty when the promise holds
};

/** Restores the blob into a fresh instance, edits it, saves, and restores that save into another
    fresh instance. The promise holds when the first load refuses the blob and changes nothing, or
    when the next load takes the save, plays what the first played and saves the same text. */
RoundTrip roundTrip (const juce::MemoryBlock& blob, const Edit& edit = {})
{
    QUORRELAudioProcessor first;
    first.selectedBand = 3;   // a restore selects nothing
    const auto untouched = everyValue (first);

    restore (first, blob);

    if (first.selectedBand.load() == 3)
        return { false, everyValue (first) == untouched ? "" : "refused, but changed" };

    if (edit)
        edit (first);

    const auto saved = saveOf (first);
    QUORRELAudioProcessor second;
    second.selectedBand = 3;
    restore (second, saved);

    if (second.selectedBand.load() == 3)
        return { true, "the next load refused the save (" + std::to_string (saved.getSize()) + " bytes)" };

    if (played (second) != played (first))
        return { true, "the next load plays otherwise" };

    if (saveOf (second) != saved)
        return { true, "the next load saves otherwise" };

    return { true, {} };
}

juce::String ownText()
{
    QUORRELAudioProcessor source;
    source.setCurrentProgram (4);
    ParameterAccess::write (source.apvts, ParamIDs::band2Gain, 4.5f);
    source.bandQ[2] = 2.25f;
    return textInStateEnvelope (saveOf (source));
}

/** The saved text with the element for one parameter written otherwise. */
juce::String withParameterElement (const juce::String& saved, const juce::String& id, const juce::String& element)
{
    const auto start = saved.indexOf ("<PARAM id=\"" + id + "\"");
    const auto end = saved.indexOf (start, "/>") + 2;
    return saved.substring (0, start) + element + saved.substring (end);
}

/** The saved text with more attributes on its root, after its name. */
juce::String withRootAttributes (const juce::String& saved, const juce::String& attributes)
{
    return saved.replace ("<Parameters ", "<Parameters " + attributes + " ");
}

juce::String repeated (const char* piece, int times) { return juce::String::repeatedString (juce::String::fromUTF8 (piece), times); }

/** As many one-value elements as fit in about `bytes`, each holding `perValue` of the piece. */
juce::String manyValues (const char* piece, int perValue, int bytes)
{
    const auto element = "<x v=\"" + repeated (piece, perValue) + "\"/>";
    return juce::String::repeatedString (element, bytes / (int) element.getNumBytesAsUTF8());
}

juce::String numberedAttributes (int count)
{
    juce::String attributes;

    for (int i = 0; i < count; ++i)
        attributes << " a" << i << "=\"\"";

    return attributes;
}

void selectBand3WithGainAt6dB (QUORRELAudioProcessor& p)
{
    p.selectedBand = 3;
    ParameterAccess::write (p.apvts, ParamIDs::gainGlobal, 6.0f);
}

struct Case
{
    const char* name;
    std::function<juce::String (const juce::String& saved)> text;
    bool mustRestore = false;
    Edit edit = {};
};

TEST (StateRoundTrip, WhatARestoreTakesComesBackFromItsSaveAsTheSameState)
{
    const auto& limits = QUORRELAudioProcessor::stateLimits;
    const auto most = limits.referencesPerValue;

    const Case cases[] {
        // Characters the reader takes raw and the writer spells as references.
        { "non-ASCII in an unknown value", [&] (auto& s) { return withInsideTheRoot (s, "<x v=\"" + repeated ("\xe4\xb8\xad", most + 1) + "\"/>"); } },
        { "control characters in an unknown value", [&] (auto& s) { return withInsideTheRoot (s, "<x v=\"" + repeated ("\x18", most + 1) + "\"/>"); } },
        { "line ends in a root value", [&] (auto& s) { return withRootAttributes (s, "note=\"" + repeated ("\n", most + 1) + "\""); } },
        { "tabs in a parameter's value", [&] (auto& s)
          { return withParameterElement (s, ParamIDs::tone, "<PARAM id=\"tone\" value=\"0.5\" note=\"" + repeated ("\t", most + 1) + "\"/>"); } },
        { "'>' in an unknown value", [&] (auto& s) { return withInsideTheRoot (s, "<x v=\"" + repeated (">", most + 1) + "\"/>"); } },
        { "'<' in an unknown value", [&] (auto& s) { return withInsideTheRoot (s, "<x v=\"" + repeated ("<", most + 1) + "\"/>"); } },
        { "'\"' in a single-quoted value", [&] (auto& s) { return withInsideTheRoot (s, "<x v='" + repeated ("\"", most + 1) + "'/>"); } },
        { "references and raw characters that add up", [&] (auto& s)
          { return withInsideTheRoot (s, "<x v=\"" + repeated ("&amp;", most / 2) + repeated ("\xc3\xa9", most / 2 + 1) + "\"/>"); } },

        // Text that grows as the save writes it.
        { "64 KB of control characters in short values", [] (auto& s) { return withInsideTheRoot (s, manyValues ("\x18", 60, 64 << 10)); } },
        { "60 KB of line ends in short values", [] (auto& s) { return withInsideTheRoot (s, manyValues ("\n", 60, 60 << 10)); } },
        { "100 KB of non-ASCII in short values", [] (auto& s) { return withInsideTheRoot (s, manyValues ("\xe4\xb8\xad", 60, 100 << 10)); } },
        { "the largest text without the header line", [] (auto& s)
          {
              const auto bare = s.fromFirstOccurrenceOf ("?> ", false, false);
              const auto room = QUORRELAudioProcessor::largestStateText - (int) bare.getNumBytesAsUTF8() - (int) juce::String ("<x v=\"\"/>").length();
              return withInsideTheRoot (bare, "<x v=\"" + repeated ("t", room) + "\"/>");
          } },

        // What the save adds of its own: the root's attributes, their names, and the parameters'.
        { "a root with 53 attributes of its own", [] (auto&)
          { return "<Parameters" + numberedAttributes (53) + "><PARAM id=\"band2_gain\" value=\"3.0\"/></Parameters>"; } },
        { "245 names without the root's own", [] (auto&)
          {
              juce::String text ("<Parameters><PARAM id=\"band2_gain\" value=\"3.0\"/>");

              for (int i = 0; i < 241; ++i)
                  text << "<n" << i << "/>";

              return text + "</Parameters>";
          } },

        // Attributes and parameters named twice.
        { "a parameter's value given twice, then turned", [] (auto& s)
          { return withParameterElement (s, ParamIDs::band2Gain, "<PARAM id=\"band2_gain\" value=\"3\" value=\"1.0\"/>"); },
          false, [] (auto& p) { ParameterAccess::write (p.apvts, ParamIDs::band2Gain, -7.0f); } },
        { "a second value on every parameter", [] (auto& s) { return s.replace ("\"/>", "\" value=\"0.75\"/>"); } },
        { "a parameter's id given twice", [] (auto& s)
          { return withParameterElement (s, ParamIDs::band2Gain, "<PARAM id=\"band2_gain\" id=\"band2_gain_old\" value=\"5.0\"/>"); } },
        { "a root attribute of its own given twice", [] (auto& s) { return withRootAttributes (s, "bandQ3=\"9.0\""); } },
        { "a parameter given twice, then its band selected", [] (auto& s)
          { return withInsideTheRoot (s, "<PARAM id=\"band3_gain\" value=\"-9.0\"/>"); }, false, selectBand3WithGainAt6dB },

        // What a hand edit or a later version brings, which restores as it always did.
        { "the system's own text", [] (auto& s) { return s; }, true },
        { "plain content of a later version", [] (auto& s)
          { return withRootAttributes (withInsideTheRoot (s, "<later version=\"2\"><band x=\"1\" name=\"plain text\"/></later>"), "future=\"on\""); },
          true },
        { "a few references, raw and referenced", [] (auto& s)
          { return withInsideTheRoot (s, "<x v=\"a&amp;b &lt;c&gt; &#10; \xe4\xb8\xad \xc3\xa9 \t'\" w='\"'/>"); }, true },
        { "as many written references as a value may hold", [&] (auto& s)
          { return withInsideTheRoot (s, "<x v=\"" + repeated ("\xe4\xb8\xad", most) + "\"/>"); }, true },
        { "the text without its header line", [] (auto& s) { return s.fromFirstOccurrenceOf ("?> ", false, false); }, true },
        { "a root with as many attributes as the save leaves room for", [&] (auto& s)
          { return withRootAttributes (s, numberedAttributes (limits.attributesPerElement - 12)); }, true },
        { "parameters missing, with as many names as the save leaves room for", [] (auto&)
          {
              juce::String text ("<Parameters><PARAM id=\"band2_gain\" value=\"3.0\"/>");

              for (int i = 0; i < 240; ++i)
                  text << "<n" << i << "/>";

              return text + "</Parameters>";
          }, true },
        { "an edit turned after a plain state", [] (auto& s) { return s; }, true, selectBand3WithGainAt6dB },
    };

    const auto saved = ownText();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = roundTrip (stateEnvelopeAround (c.text (saved)), c.edit);
        EXPECT_EQ (result.fault, "");

        if (c.mustRestore)
        {
            EXPECT_TRUE (result.restored);
        }
    }
}
} // namespace

namespace
{
// Random states built from small pieces of markup: characters of every kind, raw and referenced,
// in both quotes, attributes named twice, ids of parameters on any element, text between tags,
// parameters doubled or missing, and bulk that takes a state near the size it may have.
class MarkupStates
{
public:
    explicit MarkupStates (const juce::String& savedText) : saved (savedText) {}

    juce::String next()
    {
        auto text = saved;

        for (int i = random.nextInt (6); i >= 0; --i)
            text = random.nextBool() ? withInsideTheRoot (text, element (0)) : text.replace ("</Parameters>", element (0) + "</Parameters>");

        if (random.nextInt (3) == 0)
            text = withRootAttributes (text, attributes (1 + random.nextInt (2)));

        const auto param = ParamIDs::bandGain (1 + random.nextInt (7));
        const auto at = text.indexOf ("<PARAM id=\"" + param + "\"");
        const auto end = text.indexOf (at, "/>");

        switch (random.nextInt (8))
        {
            case 0:  text = text.substring (0, end) + attributes (1) + text.substring (end); break;   // one more on a parameter
            case 1:  text = text.substring (0, at) + text.substring (end + 2); break;                   // a parameter missing
            case 2:  text = text.substring (0, at) + text.substring (at, end + 2) + text.substring (at); break;   // doubled
            default: break;
        }

        if (random.nextInt (5) == 0)
            text = withInsideTheRoot (text, bulk (random.nextBool() ? 64 << 10 : 240 << 10));

        if (random.nextInt (6) == 0)
            text = text.fromFirstOccurrenceOf ("?> ", false, false);

        return text;
    }

private:
    juce::String pick (std::initializer_list<const char*> pieces)
    {
        return juce::String::fromUTF8 (pieces.begin()[random.nextInt ((int) pieces.size())]);
    }

    // Mostly a few pieces, sometimes about as many references as a value may hold.
    juce::String value (char quote)
    {
        juce::String text;
        const auto pieces = random.nextInt (6) != 0 ? random.nextInt (6) : 40 + random.nextInt (50);

        for (int i = 0; i < pieces; ++i)
        {
            auto piece = pick ({ "a", "tt", " ", "0.5", "\xe4\xb8\xad", "\xc3\xa9", "\xf0\x9d\x84\x9e", "\x18", "\x01", "\t", "\n", "\r",
                                 ">", "<", "'", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#20013;", "&#10;", "&#x9;", "&#24;" });
            text << (piece == juce::String::charToString ((juce::juce_wchar) quote) ? (quote == '"' ? "'" : "\"") : piece);
        }

        return text;
    }

    juce::String attributes (int count)
    {
        juce::String text;

        for (int i = 0; i < count; ++i)
        {
            const auto name = pick ({ "a", "b", "c", "d", "e", "f", "g", "h", "v", "w", "note", "id", "value", "bandQ3", "x:y", "d-e" });
            const auto quote = random.nextBool() ? '"' : '\'';
            const auto content = name == "id" && random.nextBool() ? pick ({ "tone", "band3_gain", "lowcut_q" }) : value (quote);
            text << " " << name << "=" << quote << content << quote;
        }

        return text;
    }

    juce::String element (int depth)
    {
        const auto tag = pick ({ "x", "PARAM", "later", "n1", "band" });
        auto text = "<" + tag + attributes (random.nextInt (3));

        if (depth > 2 || random.nextBool())
            return text + "/>";

        text << ">";

        for (int i = random.nextInt (3); i >= 0; --i)
            text << (random.nextBool() ? element (depth + 1) : pick ({ "text", " &amp; more ", "\xe4\xb8\xad", "\n" }));

        return text + "</" + tag + ">";
    }

    juce::String bulk (int bytes)
    {
        const auto piece = element (2);
        return juce::String::repeatedString (piece, juce::jmax (1, bytes / juce::jmax (1, (int) piece.getNumBytesAsUTF8())));
    }

    const juce::String saved;
    juce::Random random { 20261215 };
};

TEST (StateRoundTrip, RandomMarkupEitherComesBackAsTheSameStateOrIsRefused)
{
    MarkupStates states (ownText());
    int restored = 0, refused = 0;

    for (int round = 0; round < 300; ++round)
    {
        const auto text = states.next();
        const auto result = roundTrip (stateEnvelopeAround (text));
        ASSERT_EQ (result.fault, "") << "round " << round << ", " << text.getNumBytesAsUTF8() << " bytes: " << text.substring (0, 2000);
        ++(result.restored ? restored : refused);
    }

    EXPECT_GT (restored, 60);
    EXPECT_GT (refused, 30);
}

// A host's short chunk or a damaged file: text cut off inside the root's start tag, or characters
// that end before the length the envelope declares, whether by a NUL or by one spelt over more
// bytes. The reader would take what came before for the whole state.
TEST (StateRoundTrip, ADamagedTextChangesNothing)
{
    const auto saved = ownText().toStdString();
    const auto rootEnd = saved.find ('>', saved.find ("<Parameters"));
    const auto after = [&] (const std::string& piece) { return saved.find (piece) + piece.size(); };
    const auto inBandQ2 = after ("bandQ2=\"") + 1;

    std::vector<std::pair<std::string, std::string>> damaged;

    for (const auto cut : { after ("<Param"), after ("<Parameters"), after (" band1IsShelf"), after ("band1IsShelf="),
                            after ("band1IsShelf=\""), after ("band1IsShelf=\"0\""), inBandQ2, rootEnd, rootEnd + 1,
                            after ("<PARAM id=\"band2"), saved.rfind ("</Parameters>") })
        damaged.push_back ({ "cut at " + std::to_string (cut), saved.substr (0, cut) });

    const std::pair<const char*, std::size_t> inserts[] { { "NUL opening a root value", after ("band1IsShelf=\"") },
                                                          { "NUL inside a root value", inBandQ2 },
                                                          { "NUL between parameters", after ("/>") },
                                                          { "NUL after the root", saved.size() } };

    for (const auto& [where, at] : inserts)
        for (const auto& nul : { std::string (1, '\0'), std::string ("\xc0\x80"), std::string ("\xe0\x80\x80") })
            damaged.push_back ({ std::string (where) + ", " + std::to_string (nul.size()) + " bytes",
                                 saved.substr (0, at) + nul + saved.substr (at) + (at == saved.size() ? "<x/>" : "") });

    for (const auto& [name, bytes] : damaged)
    {
        SCOPED_TRACE (name);
        QUORRELAudioProcessor target;
        target.setCurrentProgram (2);
        target.selectedBand = 3;
        const auto before = everyValue (target);

        restore (target, stateEnvelopeAroundBytes (bytes));
        EXPECT_EQ (everyValue (target), before);
    }
}
} // namespace

namespace
{
// Whatever this system writes itself, with any settings and any element selected, loads into a
// fresh instance and saves back to the very same bytes.
TEST (StateRoundTrip, EveryStateThisSystemWritesLoadsBackByteForByte)
{
    juce::Random random (1215);

    for (int round = 0; round < 40; ++round)
    {
        for (int selected = -1; selected < QUORRELAudioProcessor::numElements; ++selected)
        {
            SCOPED_TRACE ("round " + std::to_string (round) + ", selected " + std::to_string (selected));
            QUORRELAudioProcessor saver;

            for (auto* parameter : saver.getParameters())
            {
                auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
                ranged.setValueNotifyingHost (ranged.convertTo0to1 (ranged.convertFrom0to1 (random.nextFloat())));
            }

            for (auto& q : saver.bandQ)
                q = 0.03f + 19.97f * random.nextFloat();

            saver.band1IsShelf = random.nextBool();
            saver.band6IsShelf = random.nextBool();
            saver.band1RememberedQ = 0.03f + 19.97f * random.nextFloat();
            saver.band6RememberedQ = 0.03f + 19.97f * random.nextFloat();
            saver.selectedBand = selected;
            const auto blob = saveOf (saver);

            QUORRELAudioProcessor fresh;
            restore (fresh, blob);
            EXPECT_EQ (fresh.selectedBand.load(), -1);
            EXPECT_EQ (saveOf (fresh), blob);
        }
    }
}
} // namespace
