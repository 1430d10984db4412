/*
 * Tests the processor's six built-in programs: their names, the values each writes, what each
 * leaves alone, how a program change reaches a listening shell, and what indices outside the six
 * do. A table with one row per program drives most checks. An empty optional field in a row means
 * that program does not write that value, so the value planted before the call must survive.
 * Parameters are written and read by ID through the fixture's set and get.
 */
#include "ProcessorFixture.h"

#include <optional>

#include "processor/ParamIDs.h"
#include "support/ShellListener.h"

namespace
{
using ProcessorPrograms = ProcessorFixture;
using Maybe = std::optional<float>;

// Values a program must not touch; planted before each program to see that they survive.
struct Untouched
{
    const char* id;
    float value;
};

// IDs that appear in no program row. Each program must leave these values exactly as planted.
const Untouched plantedParameters[] {
    { "lowcut_q", 1.5f }, { "highcut_q", 1.8f }, { "band7_gain", 5.0f }, { "band7_freq", 100.0f },
};

// Expected outcome of one program. Each six-element array is indexed by band number minus one, for
// bands 1 to 6.
struct ProgramCase
{
    int index;
    const char* name;
    float freq[6];
    float gain[6];
    float q[6];
    bool lowCutOn, highCutOn;
    float lowCutFreq;
    // An empty value means the program leaves the parameter alone. For example, "high" has no
    // high-cut frequency, so the planted 5000 must remain.
    Maybe highCutFreq, gainGlobal, freqGlobal;
    float qGlobal;
    // A value of -1 means the program leaves no band selected.
    int selected;
    bool band6Shelf;
};

const ProgramCase programs[] {
    { 0, "init", { 60, 151, 381, 960, 2420, 6090 }, { 0, 0, 0, 0, 0, 0 }, { 0.707f, 0.707f, 0.707f, 0.707f, 0.707f, 0.707f },
      false, false, 25, 16000.0f, 0.0f, 1000.0f, 0.707f, -1, false },
    { 1, "high", { 40, 77, 550, 1200, 3100, 9000 }, { 0, 0, 1.8f, 0, -3, 1.5f }, { 0.707f, 0.707f, 1.3f, 1.3f, 4.0f, 3.2f },
      true, false, 130, {}, -3.0f, 3100.0f, 4.0f, 5, true },
    { 2, "mid-high", { 40, 77, 425, 1300, 3000, 7000 }, { 0, 0, 2, 0, -3, 3.6f }, { 0.707f, 0.707f, 1.0f, 0.707f, 3.4f, 2.9f },
      true, false, 130, {}, 3.6f, 7000.0f, 2.9f, 6, true },
    { 3, "mid-low", { 30, 130, 260, 604, 2500, 7500 }, { 0, 0, -5, 2.3f, 0, 3.5f }, { 0.707f, 0.707f, 1.0f, 1.0f, 0.707f, 2.7f },
      true, false, 55, {}, 3.5f, 7500.0f, 2.7f, 6, true },
    { 4, "low", { 25, 120, 250, 650, 4500, 7000 }, { 0, 1, -2, 2.5f, 0, 3.5f }, { 0.707f, 1.0f, 1.0f, 0.7f, 0.707f, 4.0f },
      true, false, 55, {}, 3.5f, 7000.0f, 4.0f, 6, true },
    { 5, "telephone", { 60, 151, 381, 960, 2420, 6090 }, { 0, 0, 0, 0, 0, 0 }, { 0.707f, 0.707f, 0.707f, 0.707f, 0.707f, 0.707f },
      true, true, 500, 3000.0f, {}, {}, 0.707f, -1, false },
};

// Any index outside 0 to 5 reports the name "init". A fresh processor starts on program 0.
TEST_F (ProcessorPrograms, SixNamedProgramsAndInitForAnyOtherIndex)
{
    ASSERT_EQ (processor.getNumPrograms(), 6);

    for (const auto& program : programs)
        EXPECT_EQ (processor.getProgramName (program.index), program.name);

    for (const int outside : { -1, 6, 100 })
        EXPECT_EQ (processor.getProgramName (outside), "init");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ProcessorPrograms, EachProgramWritesItsValuesAndLeavesTheRestAlone)
{
    for (const auto& program : programs)
    {
        SCOPED_TRACE (program.name);

        for (const auto& planted : plantedParameters)
            set (planted.id, planted.value);

        // These planted values differ from every row's value, so both a missed write and an
        // unwanted write show up. Tone is planted at 0.9 and expected back at 0.5, so every
        // program must reset it. Band 1 is planted as a shelf, and every program must clear that.
        set (ParamIDs::highCutFreq, 5000.0f);
        set (ParamIDs::gainGlobal, 7.0f);
        set (ParamIDs::freqGlobal, 333.0f);
        set (ParamIDs::tone, 0.9f);
        processor.bandQ.front() = 6.04f;
        processor.bandQ.back() = 8.02f;
        processor.band1IsShelf = true;
        processor.band1RememberedQ = 1.2f;
        processor.band6RememberedQ = 1.3f;
        processor.selectedBand = 3;

        processor.setCurrentProgram (program.index);

        EXPECT_EQ (processor.getCurrentProgram(), program.index);

        for (int band = 1; band <= 6; ++band)
        {
            SCOPED_TRACE (band);
            EXPECT_NEAR (get (ParamIDs::bandFreq (band)), program.freq[band - 1], 1.0e-3);
            EXPECT_NEAR (get (ParamIDs::bandGain (band)), program.gain[band - 1], 1.0e-4);
            // bandQ is indexed by band number itself, so band 1 reads element 1.
            EXPECT_FLOAT_EQ (processor.bandQ[(size_t) band].load(), program.q[band - 1]);
        }

        EXPECT_EQ (get (ParamIDs::lowCutEnabled), program.lowCutOn ? 1.0f : 0.0f);
        EXPECT_EQ (get (ParamIDs::highCutEnabled), program.highCutOn ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (get (ParamIDs::lowCutFreq), program.lowCutFreq);
        // A program with no high-cut frequency in its row must keep the planted 5000.
        EXPECT_FLOAT_EQ (get (ParamIDs::highCutFreq), program.highCutFreq.value_or (5000.0f));
        EXPECT_NEAR (get (ParamIDs::gainGlobal), program.gainGlobal.value_or (7.0f), 1.0e-4);
        EXPECT_FLOAT_EQ (get (ParamIDs::freqGlobal), program.freqGlobal.value_or (333.0f));
        EXPECT_NEAR (get (ParamIDs::qGlobal), program.qGlobal, 1.0e-4);
        EXPECT_FLOAT_EQ (get (ParamIDs::tone), 0.5f);
        EXPECT_EQ (processor.selectedBand.load(), program.selected);
        EXPECT_FALSE (processor.band1IsShelf.load());
        EXPECT_EQ (processor.band6IsShelf.load(), program.band6Shelf);

        for (const auto& planted : plantedParameters)
            EXPECT_NEAR (get (planted.id), planted.value, 1.0e-4) << planted.id;

        // Cut slopes and remembered Qs are never part of a program.
        EXPECT_FLOAT_EQ (processor.bandQ.front().load(), 6.04f);
        EXPECT_FLOAT_EQ (processor.bandQ.back().load(), 8.02f);
        EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 1.2f);
        EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), 1.3f);
    }
}

// A host changes programs through its own program parameter and records that change itself: the
// writes reach it as plain changes, and nothing tells it of a program change, which would make the
// shell edit the program parameter back to the host as if the user had.
TEST_F (ProcessorPrograms, AHostsProgramChangeWritesPlainlyAndAnnouncesNothing)
{
    for (const auto& program : programs)
    {
        SCOPED_TRACE (program.name);
        // First move to another program (for example, 5 moves to 0) so the call under test really
        // changes program. This happens before the listener exists, so its writes are not
        // recorded.
        processor.setCurrentProgram ((program.index + 1) % 6);

        const ShellListener shell (processor);
        processor.setCurrentProgram (program.index);

        EXPECT_FALSE (shell.writes().empty());
        // The recorded writes equal the whole event sequence, so every event the shell saw was a
        // plain write.
        EXPECT_EQ (shell.writes(), shell.sequence);   // no gesture, no display update
    }
}

// Programs 1 to 4 each select a band, and the global trio must match that band. For example,
// "high" selects band 5, whose row gives gain -3, 3100 Hz and Q 4.0, the same as its trio.
TEST_F (ProcessorPrograms, ShapedProgramsMirrorTheSelectedBandIntoTheTrio)
{
    for (int index = 1; index <= 4; ++index)
    {
        SCOPED_TRACE (index);
        processor.setCurrentProgram (index);
        const int band = processor.selectedBand.load();
        EXPECT_FLOAT_EQ (get (ParamIDs::gainGlobal), get (ParamIDs::bandGain (band)));
        EXPECT_FLOAT_EQ (get (ParamIDs::freqGlobal), get (ParamIDs::bandFreq (band)));
        EXPECT_NEAR (get (ParamIDs::qGlobal), processor.bandQ[(size_t) band].load(), 1.0e-4);
    }
}

TEST_F (ProcessorPrograms, IndicesOutsideTheSixChangeNothing)
{
    processor.setCurrentProgram (2);
    // The state saved after "mid-high" is the reference. Every out-of-range call must leave the
    // saved bytes, the current program and band 6's selection unchanged.
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    for (const int outside : { -1, 6, 1000 })
    {
        processor.setCurrentProgram (outside);
        EXPECT_EQ (processor.getCurrentProgram(), 2);
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (before, after) << outside;
        EXPECT_EQ (processor.selectedBand.load(), 6);
    }
}

TEST_F (ProcessorPrograms, SequencesKeepWhatTheLaterProgramDoesNotWrite)
{
    processor.setCurrentProgram (1);
    // "telephone" writes no gain or frequency trio, so the -3 and 3100 from "high" remain. It does
    // write the selection, which becomes -1.
    processor.setCurrentProgram (5);   // "telephone" after "high"
    EXPECT_NEAR (get (ParamIDs::gainGlobal), -3.0f, 1.0e-4);
    EXPECT_FLOAT_EQ (get (ParamIDs::freqGlobal), 3100.0f);
    EXPECT_EQ (processor.selectedBand.load(), -1);

    // "high" switches the high cut off but writes no high-cut frequency, so the 3000 from
    // "telephone" stays.
    processor.setCurrentProgram (1);   // "high" after "telephone"
    EXPECT_EQ (get (ParamIDs::highCutEnabled), 0.0f);
    EXPECT_FLOAT_EQ (get (ParamIDs::highCutFreq), 3000.0f);
}

// Band 1 is shelved with Q 5. Init unshelves it and sets Q to 0.707, yet the remembered 1.2 is
// kept.
TEST_F (ProcessorPrograms, InitOnAShelvedBandKeepsItsRememberedQ)
{
    processor.band1IsShelf = true;
    processor.bandQ[1] = 5.0f;
    processor.band1RememberedQ = 1.2f;

    processor.setCurrentProgram (0);
    // One processed block after the change, so the checks also hold once audio has run.
    processBlocks (1);

    EXPECT_FALSE (processor.band1IsShelf.load());
    EXPECT_FLOAT_EQ (processor.bandQ[1].load(), 0.707f);
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 1.2f);
}
} // namespace
