#include "ProcessorFixture.h"

#include "processor/ParamIDs.h"

namespace
{
using ProcessorEditState = ProcessorFixture;

TEST_F (ProcessorEditState, FreshProcessorHasNoSelectionNoShelvesAndDefaultQs)
{
    EXPECT_EQ (processor.selectedBand.load(), -1);

    for (auto& q : processor.bandQ)
        EXPECT_FLOAT_EQ (q.load(), 0.707f);

    EXPECT_FALSE (processor.band1IsShelf.load());
    EXPECT_FALSE (processor.band6IsShelf.load());
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 0.707f);
    EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), 0.707f);
}

// An unselected cut runs the slope its code stands for (nearest stage count), whatever
// "q_global" holds; a selected one, like a selected band, the slope "q_global" stands for.
TEST_F (ProcessorEditState, CutRunsTheStagesOfItsCodeOrWhileSelectedOfTheGlobalQ)
{
    struct Case { float code; int stages; };
    const Case cases[] { { 0.1f, 1 }, { 0.707f, 1 }, { 1.5f, 2 }, { 2.08f, 2 }, { 4.06f, 3 },
                         { 6.04f, 4 }, { 8.02f, 5 }, { 10.0f, 6 }, { 13.0f, 6 } };
    const float others[] { 0.707f, 13.0f };   // what the value not in play holds

    set (ParamIDs::lowCutEnabled, 1.0f);
    set (ParamIDs::highCutEnabled, 1.0f);

    for (const auto& c : cases)
        for (const auto selection : { -1, 0, 3, 7 })
            for (const auto other : others)
            {
                SCOPED_TRACE (juce::String (c.code) + " selected " + juce::String (selection) + " other " + juce::String (other));
                processor.selectedBand = selection;
                const auto codeOf = [&] (int cut) { return selection == cut ? other : c.code; };
                set (ParamIDs::qGlobal, selection == 0 || selection == 7 ? c.code : other);
                processor.bandQ.front() = codeOf (0);
                processor.bandQ.back() = codeOf (7);
                processBlocks (1);
                EXPECT_EQ (processor.eq.getLowCutStages(), c.stages);
                EXPECT_EQ (processor.eq.getHighCutStages(), c.stages);
            }
}

// A selected cut plays "freq_global" as its own parameter would hold it: inside its range, on its
// step. Once deselected it plays its own corner again.
TEST_F (ProcessorEditState, SelectedCutPlaysTheGlobalFrequencyInsideItsRange)
{
    struct Case { int cut; float global; float own; float played; };
    const Case cases[] {
        { 0, 100.0f, 25.0f, 100.0f }, { 0, 1000.0f, 25.0f, 500.0f }, { 0, 20.0f, 300.0f, 20.0f },
        { 7, 5003.0f, 16000.0f, 5000.0f }, { 7, 500.0f, 16000.0f, 1000.0f }, { 7, 20000.0f, 3000.0f, 20000.0f },
        { -1, 1000.0f, 25.0f, 25.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cut) + " " + juce::String (c.global));
        const auto cut = c.cut < 0 ? 0 : c.cut;
        set (cut == 0 ? ParamIDs::lowCutFreq : ParamIDs::highCutFreq, c.own);
        set (ParamIDs::freqGlobal, c.global);
        processor.selectedBand = c.cut;
        processor.updateEQFromParameters();
        EXPECT_FLOAT_EQ (cut == 0 ? processor.eq.lowCutFreq : processor.eq.highCutFreq, c.played);

        processor.selectedBand = 3;
        processor.updateEQFromParameters();
        EXPECT_FLOAT_EQ (cut == 0 ? processor.eq.lowCutFreq : processor.eq.highCutFreq, c.own);
    }

}

// The framework's first notification after construction, and a host re-sending the value it
// already holds, carry no change: the slope code the window set must survive them.
TEST_F (ProcessorEditState, CutQParameterIsAdoptedOnlyWhenItReallyChanges)
{
    struct Case { const juce::String& id; size_t entry; };
    for (const auto& c : { Case { ParamIDs::lowCutQ, 0 }, Case { ParamIDs::highCutQ, 7 } })
    {
        SCOPED_TRACE (c.id);
        QUORRELAudioProcessor fresh;
        fresh.bandQ[c.entry] = 6.04f;
        auto* parameter = fresh.apvts.getParameter (c.id);

        parameter->setValueNotifyingHost (parameter->getValue());
        EXPECT_FLOAT_EQ (fresh.bandQ[c.entry].load(), 6.04f);

        ParameterAccess::write (fresh.apvts, c.id, 1.5f);
        EXPECT_FLOAT_EQ (fresh.bandQ[c.entry].load(), 1.5f);

        fresh.bandQ[c.entry] = 8.02f;
        ParameterAccess::write (fresh.apvts, c.id, 1.5f);
        parameter->setValueNotifyingHost (parameter->getValue());
        EXPECT_FLOAT_EQ (fresh.bandQ[c.entry].load(), 8.02f);
    }
}

TEST_F (ProcessorEditState, SelectedBandIsProcessedFromTheGlobalTrio)
{
    struct Case { int selected; float globalGain; float ownGain; double expectedDb; };
    const Case cases[] {
        { 2, 6.0f, 0.0f, 6.0 },     // the trio drives the selected band
        { 2, 0.0f, 6.0f, 0.0 },     // ... its own gain is ignored meanwhile
        { -1, 6.0f, 0.0f, 0.0 },    // nothing selected: the trio drives nothing
        { 4, 0.0f, 6.0f, 6.0 },     // another band selected: band 2 runs from its own gain
    };

    set (ParamIDs::band2Freq, 151.0f);
    set (ParamIDs::qGlobal, 0.707f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        processor.selectedBand = c.selected;
        set (ParamIDs::freqGlobal, c.selected == 2 ? 151.0f : 20000.0f);
        set (ParamIDs::gainGlobal, c.globalGain);
        set (ParamIDs::band2Gain, c.ownGain);
        EXPECT_NEAR (measureGainDb (151.0), c.expectedDb + outputStageDb(), 0.05);
    }
}

TEST_F (ProcessorEditState, InitStateResetReturnsShelvesToBellsOnlyAtTheInitState)
{
    struct Case { float qGlobal; float band1Freq; float lowCutEnabled; bool resets; };
    const Case cases[] {
        { 0.707f, 60.0f, 0.0f, true },
        { 0.716f, 60.0f, 0.0f, true },     // within the Q tolerance
        { 0.72f, 60.0f, 0.0f, false },
        { 0.707f, 61.0f, 0.0f, false },
        { 0.707f, 60.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.qGlobal) + " " + juce::String (c.band1Freq) + " " + juce::String (c.lowCutEnabled));
        set (ParamIDs::qGlobal, c.qGlobal);
        set (ParamIDs::band1Freq, c.band1Freq);
        set (ParamIDs::lowCutEnabled, c.lowCutEnabled);
        processor.band1IsShelf = true;
        processor.band6IsShelf = true;
        processor.bandQ[1] = 5.0f;
        processor.bandQ[6] = 5.0f;
        processor.bandQ[3] = 2.5f;
        processor.band1RememberedQ = 1.2f;
        processor.band6RememberedQ = 1.3f;

        processBlocks (1);

        EXPECT_EQ (processor.band1IsShelf.load(), ! c.resets);
        EXPECT_EQ (processor.band6IsShelf.load(), ! c.resets);
        EXPECT_FLOAT_EQ (processor.bandQ[1].load(), c.resets ? 0.707f : 5.0f);
        EXPECT_FLOAT_EQ (processor.bandQ[6].load(), c.resets ? 0.707f : 5.0f);
        EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), c.resets ? 0.707f : 1.2f);
        EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), c.resets ? 0.707f : 1.3f);
        EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 2.5f);   // a band without shelf mode is left alone
    }
}

TEST_F (ProcessorEditState, BellBandInInitStateKeepsItsQ)
{
    processor.bandQ[1] = 3.0f;
    processBlocks (1);
    EXPECT_FLOAT_EQ (processor.bandQ[1].load(), 3.0f);
}

// A program is written from the message or a host thread; the engine's fields are left to the
// audio thread, which takes the new program at its next block.
TEST_F (ProcessorEditState, ProgramReachesTheEngineAtTheNextBlockOnly)
{
    processBlocks (1);
    ASSERT_FALSE (processor.eq.lowCutEnabled);
    ASSERT_FLOAT_EQ (processor.eq.gain[2], 0.0f);

    processor.setCurrentProgram (1);
    EXPECT_FALSE (processor.eq.lowCutEnabled);
    EXPECT_FLOAT_EQ (processor.eq.gain[2], 0.0f);

    processBlocks (1);
    EXPECT_TRUE (processor.eq.lowCutEnabled);
    EXPECT_FLOAT_EQ (processor.eq.gain[2], get (ParamIDs::band3Gain));
    EXPECT_NEAR (processor.eq.gain[2], 1.8f, 1.0e-4f);
}
} // namespace
