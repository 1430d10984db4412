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

// A cut runs the slope its code stands for (nearest stage count), whichever element is selected
// and whatever "q_global" holds: the curve, the Q text and the audio read the code the same way.
TEST_F (ProcessorEditState, CutRunsTheStagesOfItsOwnSlopeCodeSelectedOrNot)
{
    struct Case { float code; int stages; };
    const Case cases[] { { 0.1f, 1 }, { 0.707f, 1 }, { 1.5f, 2 }, { 2.08f, 2 }, { 4.06f, 3 },
                         { 6.04f, 4 }, { 8.02f, 5 }, { 10.0f, 6 } };
    const int selections[] { -1, 0, 3, 7 };
    const float globalQs[] { 0.707f, 13.0f };

    set (ParamIDs::lowCutEnabled, 1.0f);
    set (ParamIDs::highCutEnabled, 1.0f);

    for (const auto& c : cases)
        for (const auto selection : selections)
            for (const auto globalQ : globalQs)
            {
                SCOPED_TRACE (juce::String (c.code) + " selected " + juce::String (selection) + " q_global " + juce::String (globalQ));
                set (ParamIDs::qGlobal, globalQ);
                processor.selectedBand = selection;
                processor.bandQ.front() = c.code;
                processor.bandQ.back() = c.code;
                processBlocks (1);
                EXPECT_EQ (processor.eq.getLowCutStages(), c.stages);
                EXPECT_EQ (processor.eq.getHighCutStages(), c.stages);
            }
}

// A selected low cut keeps its own corner: the Freq knob's global value is not the cut's home.
TEST_F (ProcessorEditState, SelectedLowCutKeepsItsOwnCornerFrequency)
{
    set (ParamIDs::lowCutEnabled, 1.0f);
    set (ParamIDs::lowCutFreq, 25.0f);
    set (ParamIDs::freqGlobal, 1000.0f);
    processor.bandQ.front() = 10.0f;   // 72 dB/oct: a 1 kHz corner would bury 200 Hz

    for (const int selection : { -1, 0 })
    {
        SCOPED_TRACE (selection);
        processor.selectedBand = selection;
        EXPECT_NEAR (measureGainDb (200.0), outputStageDb(), 0.05);
    }
}

TEST_F (ProcessorEditState, CutQParameterChangesReachTheSlopeCode)
{
    struct Case { const char* id; float value; size_t entry; };
    const Case cases[] { { "lowcut_q", 1.5f, 0 }, { "lowcut_q", 0.5f, 0 }, { "highcut_q", 2.0f, 7 }, { "highcut_q", 0.6f, 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        processor.bandQ[c.entry] = 6.04f;
        set (c.id, c.value);
        EXPECT_FLOAT_EQ (processor.bandQ[c.entry].load(), get (c.id));
    }

    // And the audio follows: a host automating "lowcut_q" to 1.5 gets two stages.
    set (ParamIDs::lowCutEnabled, 1.0f);
    set (ParamIDs::lowCutQ, 1.5f);
    processBlocks (1);
    EXPECT_EQ (processor.eq.getLowCutStages(), 2);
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
