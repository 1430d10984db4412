#include "ProcessorFixture.h"

#include <cstring>
#include <functional>
#include "editor/EQGraphComponent.h"
#include "processor/ParamIDs.h"
#include "processor/XmlPreflight.h"
#include "support/BuiltNames.h"
#include "support/PointerEvent.h"
#include "support/SavedValues.h"
#include "support/StateEnvelope.h"
#include "support/StateFillers.h"
#include "support/StateShapes.h"

namespace
{
/** Elements opened by the given tag, each inside the one before, then all closed. */
juce::String nested (const juce::String& openingTag, int levels)
{
    return juce::String::repeatedString (openingTag, levels) + juce::String::repeatedString ("</n>", levels);
}

class ProcessorState : public ProcessorFixture
{
protected:
    juce::MemoryBlock save (QUORRELAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    static void restore (QUORRELAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    /** The XML text inside the processor's blob. */
    juce::String savedText (QUORRELAudioProcessor& p)
    {
        return textInStateEnvelope (save (p));
    }

    /** The processor's own blob with its XML edited by the given function. */
    template <typename Edit>
    juce::MemoryBlock editedBlob (Edit&& edit)
    {
        const auto blob = save (processor);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        EXPECT_NE (xml, nullptr);
        edit (*xml);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    static std::vector<float> snapshot (QUORRELAudioProcessor& p) { return savedValuesOf (p); }

    void makeEveryValueUnusual (QUORRELAudioProcessor& p)
    {
        const auto& parameters = p.getParameters();

        // Switches keep whatever normalised value they are given; hand them what they stand for.
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (parameter->convertFrom0to1 (0.013f + 0.041f * (float) i)));
        }

        for (size_t i = 0; i < p.bandQ.size(); ++i)
            p.bandQ[i] = 0.1234567f + 2.3456789f * (float) i;

        p.band1IsShelf = true;
        p.band6IsShelf = false;
        p.band1RememberedQ = 1.2345679f;
        p.band6RememberedQ = 19.876543f;
    }
};

TEST_F (ProcessorState, RoundTripRestoresEveryValueBitForBitAndLeavesNoSelection)
{
    makeEveryValueUnusual (processor);
    const auto blob = save (processor);

    QUORRELAudioProcessor fresh;
    fresh.selectedBand = 4;
    restore (fresh, blob);

    EXPECT_EQ (snapshot (fresh), snapshot (processor));
    EXPECT_EQ (fresh.selectedBand.load(), -1);
    EXPECT_EQ (save (fresh), blob);
}

// The saved trio may belong to another element than the one selected where the blob lands.
TEST_F (ProcessorState, RestoreIntoASelectionPlaysWhatWasSaved)
{
    set (ParamIDs::band3Gain, 6.0f);
    set (ParamIDs::gainGlobal, -12.0f);
    set (ParamIDs::lowCutEnabled, 1.0f);
    set (ParamIDs::lowCutFreq, 30.0f);
    set (ParamIDs::freqGlobal, 400.0f);
    const auto blob = save (processor);

    for (const int selected : { 3, 0 })
    {
        SCOPED_TRACE (selected);
        QUORRELAudioProcessor target;
        target.prepareToPlay (sampleRate, blockSize);
        target.selectedBand = selected;
        restore (target, blob);

        EXPECT_EQ (target.selectedBand.load(), -1);
        target.updateEQFromParameters();
        EXPECT_FLOAT_EQ (target.eq.gain[2], 6.0f);
        EXPECT_FLOAT_EQ (target.eq.lowCutFreq, 30.0f);
    }
}

TEST_F (ProcessorState, BlobIsTheFrameworkEnvelopeWithTheExtraAttributesInOrder)
{
    const auto blob = save (processor);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    const auto length = (size_t) bytes[4] | (size_t) bytes[5] << 8 | (size_t) bytes[6] << 16 | (size_t) bytes[7] << 24;
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8), length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters "));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("bandQ0=\"0.7070000171661377\""));
    EXPECT_TRUE (text.contains ("band1IsShelf=\"0\""));

    const char* order[] { "band1IsShelf=", "band6IsShelf=", "bandQ0=", "bandQ1=", "bandQ2=", "bandQ3=", "bandQ4=",
                          "bandQ5=", "bandQ6=", "bandQ7=", "band1RememberedQ=", "band6RememberedQ=", "><PARAM id=" };
    int previous = -1;

    for (auto* attribute : order)
    {
        const int at = text.indexOf (attribute);
        EXPECT_GT (at, previous) << attribute;
        previous = at;
    }

    EXPECT_TRUE (text.contains ("<PARAM id=\"band1_gain\" value=\"0.0\"/>"));
    EXPECT_EQ (text.indexOf ("<PARAM "), previous + 1);
}

TEST_F (ProcessorState, RestoreEndsWithTheSavedSlopeCodesAfterTheCutQParametersMove)
{
    set (ParamIDs::lowCutQ, 1.5f);
    set (ParamIDs::highCutQ, 0.6f);
    processor.bandQ.front() = 6.04f;
    processor.bandQ.back() = 10.0f;
    const auto blob = save (processor);

    QUORRELAudioProcessor other;
    ParameterAccess::write (other.apvts, ParamIDs::lowCutQ, 0.5f);
    ParameterAccess::write (other.apvts, ParamIDs::highCutQ, 2.0f);
    restore (other, blob);

    EXPECT_FLOAT_EQ (other.bandQ.front().load(), 6.04f);
    EXPECT_FLOAT_EQ (other.bandQ.back().load(), 10.0f);
}

// A host can leave a switch at an in-between value that the tree snaps to the saved one (0.43
// for off), which the tree then takes as unchanged. After a restore the host must still read
// every parameter exactly as it was saved, and the slope codes must be the blob's, not what the
// cut Q parameters' own moves made of them.
TEST_F (ProcessorState, RestoreHandsTheHostEveryParameterAsSavedWhateverItHeldBefore)
{
    auto* lowCutSwitch = processor.apvts.getParameter (ParamIDs::lowCutEnabled);
    auto* highCutSwitch = processor.apvts.getParameter (ParamIDs::highCutEnabled);

    for (const bool lowCutOn : { true, false })
    {
        makeEveryValueUnusual (processor);
        lowCutSwitch->setValueNotifyingHost (lowCutOn ? 1.0f : 0.0f);
        highCutSwitch->setValueNotifyingHost (lowCutOn ? 0.0f : 1.0f);
        processor.bandQ.front() = 6.04f;
        processor.bandQ.back() = 8.02f;

        const auto blob = save (processor);
        std::vector<float> saved;

        for (auto* parameter : processor.getParameters())
            saved.push_back (parameter->getValue());

        const float offInBetween[] { 0.3f, 0.43f }, onInBetween[] { 0.57f, 0.9f };

        for (int pick = 0; pick < 2; ++pick)
        {
            SCOPED_TRACE (::testing::Message() << "low cut saved " << (lowCutOn ? "on" : "off") << ", in-between pick " << pick);
            QUORRELAudioProcessor other;
            juce::Random random (pick + (lowCutOn ? 10 : 20));

            for (auto* parameter : other.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            other.apvts.getParameter (ParamIDs::lowCutEnabled)->setValueNotifyingHost (lowCutOn ? onInBetween[pick] : offInBetween[pick]);
            other.apvts.getParameter (ParamIDs::highCutEnabled)->setValueNotifyingHost (lowCutOn ? offInBetween[pick] : onInBetween[pick]);

            restore (other, blob);

            for (int i = 0; i < other.getParameters().size(); ++i)
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (other.getParameters()[i]);
                EXPECT_EQ (parameter->getValue(), saved[(size_t) i]) << parameter->getParameterID();
            }

            EXPECT_EQ (other.bandQ.front().load(), 6.04f);
            EXPECT_EQ (other.bandQ.back().load(), 8.02f);
        }
    }
}

TEST_F (ProcessorState, MissingAttributesKeepOrDefaultAsTheFormatSays)
{
    makeEveryValueUnusual (processor);
    const auto blob = editedBlob ([] (juce::XmlElement& xml)
    {
        xml.removeAttribute ("bandQ3");
        xml.removeAttribute ("band1IsShelf");
        xml.removeAttribute ("band1RememberedQ");
    });

    QUORRELAudioProcessor target;
    target.bandQ[3] = 2.5f;
    target.band1IsShelf = true;
    target.band1RememberedQ = 3.0f;
    restore (target, blob);

    EXPECT_FLOAT_EQ (target.bandQ[3].load(), 2.5f);
    EXPECT_FALSE (target.band1IsShelf.load());
    EXPECT_FLOAT_EQ (target.band1RememberedQ.load(), 0.707f);

    for (size_t i : { 0u, 1u, 2u, 4u, 5u, 6u, 7u })
        EXPECT_EQ (target.bandQ[i].load(), processor.bandQ[i].load()) << i;
}

TEST_F (ProcessorState, ShelfFlagTextForms)
{
    struct Case { const char* text; bool shelf; };
    const Case cases[] { { "1", true }, { "true", true }, { "yes", true }, { " 1", true }, { "T", true },
                         { "0", false }, { "false", false }, { "", false }, { "no", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto blob = editedBlob ([&c] (juce::XmlElement& xml) { xml.setAttribute ("band6IsShelf", c.text); });
        processor.band6IsShelf = ! c.shelf;
        restore (processor, blob);
        EXPECT_EQ (processor.band6IsShelf.load(), c.shelf);
    }
}

TEST_F (ProcessorState, RootTagIsMatchedWithoutRegardToCase)
{
    struct Case { const char* tag; bool accepted; };
    const Case cases[] { { "parameters", true }, { "PARAMETERS", true }, { "Params", false }, { "PARAM", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        QUORRELAudioProcessor source;
        makeEveryValueUnusual (source);
        juce::MemoryBlock sourceBlob;
        source.getStateInformation (sourceBlob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (sourceBlob.getData(), (int) sourceBlob.getSize());
        xml->setTagName (c.tag);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

        QUORRELAudioProcessor target;
        const auto before = snapshot (target);
        restore (target, blob);
        EXPECT_EQ (snapshot (target), c.accepted ? snapshot (source) : before);
    }
}

TEST_F (ProcessorState, UnacceptableBlobsChangeNothing)
{
    makeEveryValueUnusual (processor);
    const auto good = save (processor);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    const auto withLength = [&] (int32_t length)
    {
        juce::MemoryBlock blob (good);
        blob.copyFrom (&length, 4, 4);
        return blob;
    };
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 0x57;

    const juce::MemoryBlock blobs[] {
        juce::MemoryBlock(),
        juce::MemoryBlock (goodBytes, 8),
        withLength (0),
        withLength (-5),
        wrongMagic,
        juce::MemoryBlock ("<Parameters bandQ1=\"3\"/>", 24),
    };

    QUORRELAudioProcessor target;
    const auto before = snapshot (target);

    for (size_t i = 0; i < std::size (blobs); ++i)
    {
        SCOPED_TRACE (i);
        restore (target, blobs[i]);
        EXPECT_EQ (snapshot (target), before);
    }

    target.setStateInformation (nullptr, 0);
    EXPECT_EQ (snapshot (target), before);
}

// What a hand edit may add: a comment before the root, an element wrapping others, quoted '>'
// and "/>". Up to 16 levels deep the state loads; one level more is refused.
TEST_F (ProcessorState, AHandEditedStateLoadsUpToSixteenLevelsDeep)
{
    makeEveryValueUnusual (processor);
    const auto saved = savedText (processor).replace ("?> <Parameters", "?>\n<!-- by hand: <Parameters/> -->\n<Parameters");

    for (const int levels : { 16, 17 })
    {
        SCOPED_TRACE (levels);
        const auto note = "<note by='me' says=\"a > b/>c\">" + nested ("<n>", levels - 2) + "</note>";   // the root is level 1

        QUORRELAudioProcessor target;
        const auto before = snapshot (target);
        restore (target, stateEnvelopeAround (withInsideTheRoot (saved, note)));
        EXPECT_EQ (snapshot (target), levels <= 16 ? snapshot (processor) : before);
    }
}

// Whatever program wrote a state and whatever was selected, the state loads into a fresh instance
// and saves back to the very same bytes.
TEST_F (ProcessorState, EveryProgramWithEverySelectionLoadsBackToTheSameBlob)
{
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        for (int selected = -1; selected < QUORRELAudioProcessor::numElements; ++selected)
        {
            SCOPED_TRACE ("program " + std::to_string (program) + ", selected " + std::to_string (selected));
            QUORRELAudioProcessor saver;
            saver.setCurrentProgram (program);
            saver.selectedBand = selected;
            const auto blob = save (saver);

            QUORRELAudioProcessor fresh;
            restore (fresh, blob);
            EXPECT_EQ (save (fresh), blob);
        }
    }
}

TEST_F (ProcessorState, LengthFieldBeyondTheDataReadsWhatIsThere)
{
    processor.bandQ[2] = 3.25f;
    auto blob = save (processor);
    const int32_t huge = 1 << 30;
    blob.copyFrom (&huge, 4, 4);

    QUORRELAudioProcessor target;
    restore (target, blob);
    EXPECT_FLOAT_EQ (target.bandQ[2].load(), 3.25f);
}

// A damaged blob must not plant a Q that the bell design divides by, or a NaN.
TEST_F (ProcessorState, DamagedQsAreLimitedToTheQKnobRange)
{
    struct Case { const char* text; float stored; };
    const Case cases[] { { "0", 0.03f }, { "-4", 0.03f }, { "0.01", 0.03f }, { "abc", 0.03f }, { "1e9", 20.0f },
                         { "1e400", 0.707f }, { "nan", 0.707f }, { "inf", 0.707f }, { "-inf", 0.707f },
                         { "2.5", 2.5f }, { "0.0300000007", 0.03f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto blob = editedBlob ([&c] (juce::XmlElement& xml)
        {
            xml.setAttribute ("bandQ2", c.text);
            xml.setAttribute ("bandQ0", c.text);
            xml.setAttribute ("band1RememberedQ", c.text);
            xml.setAttribute ("band6RememberedQ", c.text);
        });

        QUORRELAudioProcessor target;
        restore (target, blob);
        EXPECT_FLOAT_EQ (target.bandQ[2].load(), c.stored);
        EXPECT_FLOAT_EQ (target.bandQ[0].load(), c.stored);
        EXPECT_FLOAT_EQ (target.band1RememberedQ.load(), c.stored);
        EXPECT_FLOAT_EQ (target.band6RememberedQ.load(), c.stored);
    }
}

TEST_F (ProcessorState, ZeroQInABlobStillProcessesSound)
{
    set (ParamIDs::band2Gain, 6.0f);
    const auto blob = editedBlob ([] (juce::XmlElement& xml) { xml.setAttribute ("bandQ2", "0"); });
    restore (processor, blob);

    const auto gainDb = measureGainDb (151.0, 0.5);
    EXPECT_TRUE (std::isfinite (gainDb));
    EXPECT_GT (gainDb, outputStageDb());   // the broad bell still lifts its centre
}
} // namespace

namespace
{
TEST_F (ProcessorState, NonNumericParameterValuesFallBackToTheDefault)
{
    set (ParamIDs::band3Gain, 9.0f);
    set (ParamIDs::band3Freq, 500.0f);
    const auto blob = editedBlob ([] (juce::XmlElement& xml)
    {
        for (auto* param : xml.getChildIterator())
            if (param->getStringAttribute ("id") == "band3_gain" || param->getStringAttribute ("id") == "band3_freq")
                param->setAttribute ("value", "nan");
    });

    restore (processor, blob);
    EXPECT_FLOAT_EQ (get (ParamIDs::band3Gain), 0.0f);
    EXPECT_FLOAT_EQ (get (ParamIDs::band3Freq), 381.0f);
    EXPECT_NEAR (measureGainDb (381.0, 0.25), outputStageDb(), 0.05);
}
} // namespace

namespace
{
// The selected element plays the global trio, whoever wrote it last: the window's drag or the
// host. A saved state must bring that sound back in an instance where nothing is selected.
TEST (ProcessorStateSound, ARestoredInstancePlaysWhatTheSaverPlayedWhateverWasSelected)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct Case
    {
        const char* name;
        std::function<void (QUORRELAudioProcessor&)> shape;
    };

    const auto set = [] (QUORRELAudioProcessor& p, const juce::String& id, float value) { ParameterAccess::write (p.apvts, id, value); };
    const auto hostWritesTheTrio = [set] (QUORRELAudioProcessor& p, float gain, float frequency, float q)
    {
        set (p, ParamIDs::gainGlobal, gain);
        set (p, ParamIDs::freqGlobal, frequency);
        set (p, ParamIDs::qGlobal, q);
    };

    const Case cases[] {
        { "nothing selected", [&] (auto& p) {
              set (p, ParamIDs::band2Gain, 5.0f);
              hostWritesTheTrio (p, 9.0f, 2000.0f, 3.0f);
          } },
        { "band 6, a shelf, selected by \"mid-high\", then the trio written by the host", [&] (auto& p) {
              p.setCurrentProgram (2);
              hostWritesTheTrio (p, 9.0f, 2000.0f, 3.0f);
          } },
        { "band 3 selected and dragged in the window, then its Q written by the host", [&] (auto& p) {
              EQGraphComponent display (p);
              display.setSize (485, 217);
              const auto at = display.getHandlePosition (3);
              const auto moved = at + juce::Point<float> (30.0f, -25.0f);
              display.mouseDown (pointerEvent (display, at, juce::ModifierKeys::leftButtonModifier, at));
              display.mouseDrag (pointerEvent (display, moved, juce::ModifierKeys::leftButtonModifier, at));
              display.mouseUp (pointerEvent (display, moved, {}, at));
              set (p, ParamIDs::qGlobal, 2.5f);
          } },
        { "the low cut selected, then the trio written by the host", [&] (auto& p) {
              set (p, ParamIDs::lowCutEnabled, 1.0f);
              set (p, ParamIDs::lowCutFreq, 40.0f);
              p.selectedBand = 0;
              hostWritesTheTrio (p, 9.0f, 3000.0f, 7.0f);   // a corner beyond the cut's range
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QUORRELAudioProcessor saver;
        saver.prepareToPlay (rate, blockSize);
        c.shape (saver);

        juce::MemoryBlock blob;
        saver.getStateInformation (blob);

        QUORRELAudioProcessor restored;
        restored.setStateInformation (blob.getData(), (int) blob.getSize());

        // Both start from their settings, without a glide.
        for (auto* p : { &saver, &restored })
        {
            p->updateEQFromParameters();
            p->prepareToPlay (rate, blockSize);
        }

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (17);
        int differing = 0;

        for (int block = 0; block < 300; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    a.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));

            b.makeCopyOf (a);
            saver.processBlock (a, midi);
            restored.processBlock (b, midi);

            for (int channel = 0; channel < 2; ++channel)
                differing += std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * blockSize) != 0;
        }

        EXPECT_EQ (differing, 0) << "channel blocks differing, of 600";
    }
}
} // namespace

namespace
{
struct HostileState
{
    std::string name;
    std::function<juce::String (const juce::String& savedText)> make;
};

std::ostream& operator<< (std::ostream& out, const HostileState& state) { return out << state.name; }

// The framework's reader recurses once per level of nesting and once per expansion of a
// document type's entity, and some damaged texts keep it going for ever. Such blobs are
// refused like any unreadable one.
class ProcessorHostileState : public ProcessorState, public ::testing::WithParamInterface<HostileState>
{
};

TEST_P (ProcessorHostileState, IsRefusedAndChangesNothing)
{
    makeEveryValueUnusual (processor);
    const auto blob = stateEnvelopeAround (GetParam().make (savedText (processor)));

    QUORRELAudioProcessor target;
    target.selectedBand = 3;
    const auto before = save (target);

    restore (target, blob);

    EXPECT_EQ (save (target), before);
    EXPECT_EQ (target.selectedBand.load(), 3);
}

std::vector<HostileState> hostileStates()
{
    std::vector<HostileState> states;

    for (const int levels : { 5000, 20000, 50000, 300000 })
    {
        const auto name = "Nested" + std::to_string (levels);
        states.push_back ({ name, [levels] (const auto& saved) { return withInsideTheRoot (saved, nested ("<n>", levels)); } });
        states.push_back ({ name + "WithQuotedSelfCloses", [levels] (const auto& saved)
                            { return withInsideTheRoot (saved, nested ("<n a=\"/>\" b='/>'>", levels)); } });
    }

    states.push_back ({ "EntityDefinedThroughItself", [] (const auto&)
                        { return juce::String ("<!DOCTYPE Parameters [<!ENTITY ab \"&xab;\">]><Parameters v=\"&ab;\"/>"); } });

    // The reader takes an unknown entity's name up to the next ';', past what looks like a
    // comment's opening; and a quote after a nameless '=' is not a value, so the tag ends there
    // and what the quote seems to enclose is read as content.
    states.push_back ({ "NestedBehindAnEntity", [] (const auto& saved)
                        { return withInsideTheRoot (saved, "&<!--;" + nested ("<n>", 50000) + "-->"); } });
    states.push_back ({ "NestedAfterANamelessEquals", [] (const auto& saved)
                        { return withInsideTheRoot (saved, "<m =\"" + nested ("<n>", 50000) + "\"/>"); } });

    // The reader never gets past a processing instruction followed by text.
    states.push_back ({ "InstructionBeforeText", [] (const auto& saved)
                        { return withInsideTheRoot (saved, "<?note?>text"); } });
    return states;
}

INSTANTIATE_TEST_SUITE_P (Blobs, ProcessorHostileState, ::testing::ValuesIn (hostileStates()),
                          [] (const auto& instance) { return instance.param.name; });
} // namespace

namespace
{
class ProcessorStateWithFiller : public ProcessorState, public ::testing::WithParamInterface<StateFiller>
{
};

// About 100 KB of one piece before the first parameter. Where the framework's reader would scan
// the rest of the text at every piece, for minutes, the restore refuses the text before reading
// it; the other pieces show what stays as it was.
TEST_P (ProcessorStateWithFiller, IsRefusedOrRestoredAsSaved)
{
    const auto& filler = GetParam();
    makeEveryValueUnusual (processor);
    const auto text = withFillerInsideTheRoot (savedText (processor), filler, 100000);

    EXPECT_EQ (XmlPreflight::allows (text, QUORRELAudioProcessor::stateLimits), ! filler.refused);

    QUORRELAudioProcessor target;
    target.selectedBand = 3;
    const auto before = save (target);
    restore (target, stateEnvelopeAround (text));

    if (target.selectedBand.load() == 3)
    {
        EXPECT_EQ (save (target), before);
    }
    else
    {
        EXPECT_FALSE (filler.refused);
        EXPECT_EQ (snapshot (target), snapshot (processor));
    }
}

INSTANTIATE_TEST_SUITE_P (Pieces, ProcessorStateWithFiller, ::testing::ValuesIn (stateFillers),
                          [] (const auto& instance) { return std::string (instance.param.name); });
} // namespace

namespace
{
/** The most the save may write for this state of its own, whatever the parameters hold: each
    number it writes, a parameter's value or a Q on the root, at the longest a number takes. */
int longestSaveOf (const juce::XmlElement& own)
{
    constexpr int longestNumber = 23;   // "-0.00003689538425533101"
    int growth = 0;
    const auto growTo = [&growth] (const juce::String& number) { growth += juce::jmax (0, longestNumber - number.length()); };

    for (int i = 0; i < own.getNumAttributes(); ++i)
        if (own.getAttributeName (i).startsWith ("bandQ") || own.getAttributeName (i).endsWith ("RememberedQ"))
            growTo (own.getAttributeValue (i));

    for (auto* parameter : own.getChildIterator())
        growTo (parameter->getStringAttribute ("value"));

    return (int) own.toString (juce::XmlElement::TextFormat().singleLine()).getNumBytesAsUTF8() + growth;
}

// Shapes of state that cost the framework's reader, its trees or every save after them more than
// their text, each as far as the limits allow and one piece beyond: within them a state loads and
// saves back the very same bytes; beyond them it is refused and changes nothing. Neither throws.
TEST_F (ProcessorState, ShapesWithinTheLimitsLoadBackByteForByteAndOnePieceBeyondAreRefused)
{
    using namespace stateShapes;
    makeEveryValueUnusual (processor);
    const auto saved = savedText (processor);
    const auto own = juce::parseXML (saved);
    ASSERT_NE (own, nullptr);

    const BuiltNames ownNames (*own);
    const auto& limits = QUORRELAudioProcessor::stateLimits;
    const auto textRoom = QUORRELAudioProcessor::largestStateText - longestSaveOf (*own) - (int) lettersInOneValue.make (0).length();

    const std::pair<const StateShape&, int> mostPieces[] {
        { lettersInOneValue, textRoom },
        { letterAndLtInOneValue, limits.referencesPerValue },
        { ampsInOneValue, limits.referencesPerValue },
        { lineEndsInOneValue, limits.referencesPerValue },
        { descendingAttributeNames, limits.attributesPerElement },
        { descendingElementNames, limits.names - (int) ownNames.names.size() },
        { ascendingRootAttributes, limits.attributesPerElement - own->getNumAttributes() },
    };

    for (const auto& [shape, most] : mostPieces)
    {
        for (const auto pieces : { most, most + 1 })
        {
            SCOPED_TRACE (std::string (shape.name) + ", " + std::to_string (pieces) + " pieces");
            const auto blob = stateEnvelopeAround (withShape (saved, shape, pieces));

            QUORRELAudioProcessor target;
            target.selectedBand = 3;
            const auto before = save (target);
            EXPECT_NO_THROW (restore (target, blob));

            if (pieces == most)
            {
                EXPECT_EQ (snapshot (target), snapshot (processor));
                EXPECT_EQ (save (target), blob);
            }
            else
            {
                EXPECT_EQ (save (target), before);
                EXPECT_EQ (target.selectedBand.load(), 3);
            }
        }
    }
}

// The framework's value tree decodes an attribute named "base64:..." into a block of the size its
// value declares, unchecked: a few bytes could throw from the restore, or allocate gigabytes and
// make every save write them out. This system writes none, and refuses every one.
TEST_F (ProcessorState, StatesWithBinaryAttributesAreRefusedWithoutThrowing)
{
    makeEveryValueUnusual (processor);
    const auto saved = savedText (processor);

    for (const auto* value : { "-1.", "4294967295.", "1000000000.", "3.AAAA" })
    {
        SCOPED_TRACE (value);
        const auto blob = stateEnvelopeAround (saved.replace ("<Parameters ", "<Parameters base64:q=\"" + juce::String (value) + "\" "));

        QUORRELAudioProcessor target;
        target.selectedBand = 3;
        const auto before = save (target);
        EXPECT_NO_THROW (restore (target, blob));

        juce::MemoryBlock after;
        EXPECT_NO_THROW (target.getStateInformation (after));
        EXPECT_EQ (after, before);
        EXPECT_EQ (target.selectedBand.load(), 3);
    }
}
} // namespace
