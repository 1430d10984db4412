/*
 * Drives the display's mouse handlers on a processor and checks what presses, drags, clicks and
 * hovers write to parameters, to the selected band and to the processor's Q atomics, and which
 * host gestures they open. A press on a handle first writes the global gain, frequency and Q trio
 * back to the previously selected element, then loads the new one. Drags move frequency and gain
 * within each element's limits. A release within 5 px counts as a click, and alt on release resets
 * the handle. Every test ends with the fixture checking that gestures stayed balanced.
 */
#include "EQGraphTestSupport.h"

#include "engine/SlopeCode.h"
#include "support/GestureRecorder.h"

#include <array>
#include <map>
#include <vector>

using namespace EQGraphTest;

namespace
{
class EQGraphHandles : public ::testing::Test
{
protected:
    // The recorder is built on d's processor, so d must be declared before gestures, as it is.
    // prepared false leaves the processor without prepareToPlay.
    explicit EQGraphHandles (bool prepared = true) : d (prepared), gestures (d.processor) {}

    // Whatever a test did, no gesture may nest, end before it began or stay open.
    void TearDown() override
    {
        EXPECT_TRUE (gestures.nested.empty());
        EXPECT_TRUE (gestures.unmatchedEnds.empty());
        EXPECT_TRUE (gestures.stillOpen().empty());
    }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = {}) const
    {
        // Every event carries the last press point as its mouse-down position, so the display can
        // measure how far the pointer has moved.
        return mouseEvent (*d.graph, position, pressPosition, mods);
    }

    void press (juce::Point<float> p) { pressPosition = p; d.graph->mouseDown (event (p)); }
    void pressHandle (int handle) { press (d.graph->getHandlePosition (handle)); }
    void drag (juce::Point<float> p) { d.graph->mouseDrag (event (p)); }
    // The release is always sent at the press point, so whether it counts as a click rests on what
    // the earlier drags recorded.
    void release (bool alt = false) { d.graph->mouseUp (event (pressPosition, alt ? juce::ModifierKeys::altModifier : 0)); }
    void click (int handle, bool alt = false) { pressHandle (handle); release (alt); }

    Display d;
    GestureRecorder gestures;
    juce::Point<float> pressPosition;
};

class EQGraphHandlesUnprepared : public EQGraphHandles
{
protected:
    EQGraphHandlesUnprepared() : EQGraphHandles (false) {}
};
} // namespace

//==============================================================================
TEST_F (EQGraphHandles, FivePixelsIsStillAClick)
{
    // Band 1's click toggles its shelf mode, so the outcome shows whether the release was a click.
    struct Case { float dx, dy; bool drag; };
    // (3, 4) is exactly 5 px away and stays a click. 5.01 px along either axis becomes a drag,
    // which skips the shelf toggle.
    for (const auto& c : { Case { 3.0f, 4.0f, false }, Case { 0.0f, 5.01f, true }, Case { -5.01f, 0.0f, true } })
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        d.processor.band1IsShelf = false;
        press (d.graph->getHandlePosition (1).roundToInt().toFloat());   // whole pixels keep the offsets exact
        drag (pressPosition + juce::Point<float> (c.dx, c.dy));
        EXPECT_EQ (d.graph->dragMoved, c.drag);
        release();
        // A click flips band 1 from non-shelf to shelf, so the flag ends true exactly when no drag
        // happened.
        EXPECT_EQ (d.processor.band1IsShelf.load(), ! c.drag);
        EXPECT_FALSE (d.graph->dragMoved);
        // Release clears dragMoved and dragIndex whether the gesture was a click or a drag.
        EXPECT_EQ (d.graph->dragIndex, -1);
    }
}

TEST_F (EQGraphHandles, DraggedBandsStayInsideTheirRanges)
{
    struct Case { int band; float x; float expectedHz; };
    // The expected limits are: band 3 from 100 to 2500 Hz, band 6 no lower than 2000 Hz, band 1 no
    // higher than 500 Hz and band 2 no higher than 1000 Hz. x 0 and x 485 push past each end.
    const Case cases[] { { 3, 0.0f, 100.0f }, { 3, 485.0f, 2500.0f }, { 6, 0.0f, 2000.0f }, { 1, 485.0f, 500.0f }, { 2, 485.0f, 1000.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.band) + " to x " + juce::String (c.x));
        pressHandle (c.band);
        drag ({ c.x, pressPosition.y });
        EXPECT_FLOAT_EQ (d.get (ParamIDs::bandFreq (c.band)), c.expectedHz);
        // The global frequency follows the dragged band, so it shows the same clamped value.
        EXPECT_FLOAT_EQ (d.get (ParamIDs::freqGlobal), c.expectedHz);
        release();
    }
}

TEST_F (EQGraphHandles, PointerFrequencyStopsShortOfTheAxisEnds)
{
    // A cut shows the pointer's own frequency; its parameter range limits what is stored.
    struct Case { int handle; float x; double expectedHz; const char* suffix; float stored; };
    // The low cut dragged to the right edge shows about 16005 Hz but stores only 500 Hz. The high
    // cut dragged to the left edge stores 1000 Hz.
    const Case cases[] { { 0, 485.0f, 16005.0, " Hz (High-Pass)", 500.0f }, { 7, 0.0f, 23.4, " kHz (Low-Pass)", 1000.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.handle);
        pressHandle (c.handle);
        drag ({ c.x, pressPosition.y });
        const auto& text = d.graph->hoverText;
        ASSERT_TRUE (text.endsWith (c.suffix)) << text;
        // The number before the first space is multiplied by 1000 for the high cut's kHz text.
        // That text has one decimal, hence 50 Hz of tolerance against 5 Hz for whole hertz.
        const auto shownHz = text.upToFirstOccurrenceOf (" ", false, false).getDoubleValue() * (c.handle == 7 ? 1000.0 : 1.0);
        EXPECT_NEAR (shownHz, c.expectedHz, c.handle == 7 ? 50.0 : 5.0);
        EXPECT_FLOAT_EQ (d.get (c.handle == 0 ? ParamIDs::lowCutFreq : ParamIDs::highCutFreq), c.stored);
        EXPECT_TRUE (d.graph->hoverVisible);
        release();
    }
}

TEST_F (EQGraphHandles, DraggedGainStopsAtThirtyDecibels)
{
    struct Case { float dy; float expectedDb; };
    // ±400 px is far beyond ±30 dB on either scale, so both drags stop at the limit. Once past 18
    // dB they also switch the extended scale on.
    for (const auto& c : { Case { -400.0f, 30.0f }, Case { 400.0f, -30.0f } })
    {
        SCOPED_TRACE (c.dy);
        pressHandle (2);
        drag (pressPosition + juce::Point<float> (0.0f, c.dy));
        EXPECT_FLOAT_EQ (d.get (ParamIDs::band2Gain), c.expectedDb);
        EXPECT_FLOAT_EQ (d.get (ParamIDs::gainGlobal), c.expectedDb);
        EXPECT_TRUE (d.graph->extendedScale);
        release();
    }
}

TEST_F (EQGraphHandles, EachDragEventStartsFromTheStoredGain)
{
    // One pixel is 36 / 197 dB (0.183, stored -0.2), or 60 / 197 dB (0.305, stored -0.3) extended.
    struct Case { bool extended; float expectedDb; };
    for (const auto& c : { Case { false, -0.2f }, Case { true, -0.3f } })
    {
        SCOPED_TRACE (c.extended);
        d.processor.selectedBand = -1;   // so the press loads the gain set here into the trio
        d.set (ParamIDs::band3Gain, 0.0f);
        d.processor.band1IsShelf = false;
        d.graph->extendedScale = c.extended;
        if (c.extended)
            d.set (ParamIDs::band1Gain, 25.0f);   // keeps the extended scale on
        pressHandle (3);
        // The first move goes 6 px sideways to pass the 5 px click limit without changing gain, so
        // only the second move's 1 px changes the gain.
        drag (pressPosition + juce::Point<float> (6.0f, 0.0f));
        drag (pressPosition + juce::Point<float> (6.0f, 1.0f));
        EXPECT_NEAR (d.get (ParamIDs::band3Gain), c.expectedDb, 1.0e-5f);
        release();
        // Band 1 returns to 0 dB so the next case does not start with the extended scale held on.
        d.set (ParamIDs::band1Gain, 0.0f);
    }
}

TEST_F (EQGraphHandles, ExtendedScaleFollowsTheDraggedGain)
{
    struct Case
    {
        const char* name;
        float otherBandDb;   // band 2
        float startDb;       // band 4
        bool startExtended;
        float firstDy, secondDx, secondDy;
        bool afterFirst, afterSecond;
    };
    // From 0 dB, 110 px up reaches 20.1 dB; 10 px down on the 30 dB scale brings it to 17.1 dB.
    const Case cases[] {
        { "on above 18 dB, off again", 0.0f, 0.0f, false, -110.0f, 0.0f, 10.0f, true, false },
        { "another band keeps it on", -20.0f, 0.0f, false, -110.0f, 0.0f, 10.0f, true, true },
        { "exactly 18 dB turns it off", 0.0f, 18.0f, true, 0.0f, 20.0f, 0.0f, false, false },
        { "exactly 18 dB does not turn it on", 0.0f, 18.0f, false, 0.0f, 20.0f, 0.0f, false, false },
    };
    // The extended scale is on only while some gain is above 18 dB in size, strictly. Band 2 at
    // −20 dB counts too, while a gain of exactly 18 dB neither turns it on nor keeps it on.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        d.processor.selectedBand = -1;   // so the press loads the gain set here into the trio
        d.set (ParamIDs::band2Gain, c.otherBandDb);
        d.set (ParamIDs::band4Gain, c.startDb);
        d.graph->extendedScale = c.startExtended;

        pressHandle (4);
        // Cases that never move vertically go 10 px sideways first, so the press becomes a drag.
        drag (pressPosition + juce::Point<float> (c.firstDy == 0.0f ? 10.0f : 0.0f, c.firstDy));
        EXPECT_EQ (d.graph->extendedScale, c.afterFirst);
        // Positions are measured from the press, so the second move adds only secondDy beyond the
        // first. The gain changes by that step times the scale in force at that moment.
        drag (pressPosition + juce::Point<float> (c.secondDx, c.firstDy + c.secondDy));
        EXPECT_EQ (d.graph->extendedScale, c.afterSecond);
        release();
    }
}

TEST_F (EQGraphHandles, ClickOnACutSelectsItAndToggles)
{
    struct Case { int handle; const juce::String& enabledId; };
    for (const auto& c : { Case { 0, ParamIDs::lowCutEnabled }, Case { 7, ParamIDs::highCutEnabled } })
    {
        SCOPED_TRACE (c.handle);
        // The first click turns the cut on and the second turns it off again.
        click (c.handle);
        EXPECT_EQ (d.processor.selectedBand.load(), c.handle);
        EXPECT_EQ (d.get (c.enabledId), 1.0f);
        click (c.handle);
        EXPECT_EQ (d.get (c.enabledId), 0.0f);
    }
}

TEST_F (EQGraphHandles, ClickTogglesShelfAndRestoresTheRememberedQ)
{
    // The atomics cannot be copied, so each case refers to the processor's own members.
    struct Case { int band; std::atomic<bool>& shelf; std::atomic<float>& remembered; };
    for (const auto& c : { Case { 1, d.processor.band1IsShelf, d.processor.band1RememberedQ },
                           Case { 6, d.processor.band6IsShelf, d.processor.band6RememberedQ } })
    {
        SCOPED_TRACE (c.band);
        d.processor.bandQ[(size_t) c.band] = 1.2f;

        // Making a shelf remembers the current Q of 1.2 and sets Q to 5.0, which the global Q
        // mirrors. The second click puts 1.2 back in both.
        click (c.band);
        EXPECT_TRUE (c.shelf.load());
        EXPECT_FLOAT_EQ (c.remembered.load(), 1.2f);
        EXPECT_FLOAT_EQ (d.processor.bandQ[(size_t) c.band].load(), 5.0f);
        EXPECT_FLOAT_EQ (d.get (ParamIDs::qGlobal), 5.0f);

        click (c.band);
        EXPECT_FALSE (c.shelf.load());
        EXPECT_FLOAT_EQ (d.processor.bandQ[(size_t) c.band].load(), 1.2f);
        EXPECT_FLOAT_EQ (d.get (ParamIDs::qGlobal), 1.2f);
    }
}

TEST_F (EQGraphHandles, ClickOnAMiddleBandOnlySelectsIt)
{
    click (3);
    EXPECT_EQ (d.processor.selectedBand.load(), 3);
    EXPECT_FALSE (d.processor.band1IsShelf.load() || d.processor.band6IsShelf.load());
    // 381 Hz is band 3's frequency as the fixture starts, so the click changed nothing but the
    // selection.
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band3Freq), 381.0f);
}

TEST_F (EQGraphHandles, AltReleaseResetsTheHandle)
{
    // Band 4 after a drag: 0 dB, 960 Hz and Q 0.707 in its parameters, the trio and its stored Q.
    d.set (ParamIDs::band4Gain, 6.0f);
    d.set (ParamIDs::band4Freq, 1500.0f);
    d.processor.bandQ[4] = 2.0f;
    pressHandle (4);
    drag (pressPosition + juce::Point<float> (-30.0f, -20.0f));
    // The alt release must undo both the −30, −20 px drag and the values set before the press.
    release (true);

    EXPECT_FLOAT_EQ (d.get (ParamIDs::band4Gain), 0.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band4Freq), 960.0f);
    EXPECT_FLOAT_EQ (d.processor.bandQ[4].load(), 0.707f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::gainGlobal), 0.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::freqGlobal), 960.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::qGlobal), 0.707f);

    // A shelf stays a shelf; a cut keeps its switch and returns to its reset frequency.
    d.processor.band1IsShelf = true;
    d.set (ParamIDs::band1Gain, -5.0f);
    // The reset leaves the shelf state untouched; only gain and Q return to 0 dB and 0.707.
    click (1, true);
    EXPECT_TRUE (d.processor.band1IsShelf.load());
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band1Gain), 0.0f);
    EXPECT_FLOAT_EQ (d.processor.bandQ[1].load(), 0.707f);

    struct Case { int handle; const juce::String& freqId; const juce::String& enabledId; float resetHz; };
    for (const auto& c : { Case { 0, ParamIDs::lowCutFreq, ParamIDs::lowCutEnabled, 25.0f },
                           Case { 7, ParamIDs::highCutFreq, ParamIDs::highCutEnabled, 16000.0f } })
    {
        SCOPED_TRACE (c.handle);
        d.set (c.enabledId, 1.0f);
        d.set (c.freqId, c.handle == 0 ? 120.0f : 4000.0f);
        // The cuts return to 25 Hz and 16000 Hz, and their enabled switch stays on.
        click (c.handle, true);
        EXPECT_FLOAT_EQ (d.get (c.freqId), c.resetHz);
        EXPECT_EQ (d.get (c.enabledId), 1.0f);
    }
}

TEST_F (EQGraphHandles, PressCommitsTheTrioToThePreviousBandFirst)
{
    // With band 5 selected, the trio holds band 5's pending values. The press must write them to
    // band 5 before it loads band 2.
    d.processor.selectedBand = 5;
    d.set (ParamIDs::gainGlobal, 6.0f);
    d.set (ParamIDs::freqGlobal, 3000.0f);
    d.set (ParamIDs::qGlobal, 3.0f);
    d.set (ParamIDs::band2Gain, -4.0f);
    d.processor.bandQ[2] = 1.5f;

    pressHandle (2);

    EXPECT_FLOAT_EQ (d.get (ParamIDs::band5Gain), 6.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band5Freq), 3000.0f);
    EXPECT_FLOAT_EQ (d.processor.bandQ[5].load(), 3.0f);
    EXPECT_EQ (d.processor.selectedBand.load(), 2);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::gainGlobal), -4.0f);
    // 151 Hz is band 2's frequency as the fixture starts, because only its gain and Q were set
    // here.
    EXPECT_FLOAT_EQ (d.get (ParamIDs::freqGlobal), 151.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::qGlobal), 1.5f);
    release();
}

namespace
{
/** A block landing after every parameter write: what the engine plays for each element then. */
class BlocksBetweenSteps : private juce::AudioProcessorParameter::Listener
{
public:
    using Played = std::array<std::vector<float>, 8>;   // per element: gain, frequency, Q or stages

    // The recorder listens to every parameter, so each write during a press records one block.
    explicit BlocksBetweenSteps (QUORRELAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // Detaching matters because each case builds a new recorder while the processor lives on.
    ~BlocksBetweenSteps() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    Played play()
    {
        // Rebuilds the engine's settings from the parameters, so each snapshot matches the
        // parameter values at that moment.
        processor.updateEQFromParameters();
        const auto& eq = processor.eq;
        Played played;
        // Cuts record their frequency and the stage count their slope code gives; bands record
        // gain, frequency and Q.
        played[0] = { eq.lowCutFreq, (float) SlopeCode::stagesForCode (eq.lowCutQ) };
        for (int band = 1; band <= 6; ++band)
            played[(size_t) band] = { eq.gain[band - 1], eq.freq[band - 1], eq.q[band - 1] };
        played[7] = { eq.highCutFreq, (float) SlopeCode::stagesForCode (eq.highCutQ) };
        return played;
    }

    std::vector<Played> blocks;

private:
    // Runs on every value change, so a block is recorded after each separate write of the press.
    void parameterValueChanged (int, float) override { blocks.push_back (play()); }
    void parameterGestureChanged (int, bool) override {}

    QUORRELAudioProcessor& processor;
};
} // namespace

// Whatever step of a press a block lands after, it plays every element as before the press or
// as after it, never one element with another's values.
TEST_F (EQGraphHandles, BlocksBetweenThePressStepsPlayEachElementAllOldOrAllNew)
{
    struct Case { const char* name; int from, to; };
    const Case cases[] { { "band to band", 5, 2 }, { "cut to band", 0, 3 }, { "band to cut", 3, 7 }, { "cut to cut", 0, 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        d.set (ParamIDs::lowCutEnabled, 1.0f);
        d.set (ParamIDs::highCutEnabled, 1.0f);
        d.set (ParamIDs::band2Gain, -4.0f);
        d.processor.bandQ[2] = 1.5f;
        d.processor.bandQ[7] = 8.02f;
        d.processor.selectedBand = c.from;
        d.set (ParamIDs::gainGlobal, 6.0f);
        d.set (ParamIDs::freqGlobal, c.from == 0 ? 200.0f : 3000.0f);
        d.set (ParamIDs::qGlobal, c.from == 0 ? 6.04f : 3.0f);

        // The recorder is built after the setup writes, so only the press adds blocks. It is
        // destroyed at the end of each iteration, so the next case's setup is not recorded.
        BlocksBetweenSteps blocks (d.processor);
        const auto before = blocks.play();
        pressHandle (c.to);
        const auto after = blocks.play();
        EXPECT_EQ (d.processor.selectedBand.load(), c.to);

        for (size_t i = 0; i < blocks.blocks.size(); ++i)
            for (size_t element = 0; element < 8; ++element)
            {
                const auto& played = blocks.blocks[i][element];
                // Vectors compare element by element, so a block matching neither snapshot means
                // some of that element's values were already written and others were not.
                EXPECT_TRUE (played == before[element] || played == after[element])
                    << "block " << i << ", element " << element;
            }

        release();
    }
}

TEST_F (EQGraphHandles, PressOnACutLoadsItsOwnCornerAndSlope)
{
    d.processor.selectedBand = 3;
    d.set (ParamIDs::lowCutFreq, 120.0f);
    d.processor.bandQ[0] = 6.04f;
    d.set (ParamIDs::gainGlobal, 2.0f);
    d.processor.bandQ[3] = 0.9f;
    d.set (ParamIDs::qGlobal, 0.9f);
    // Clearing drops the gestures from the setup writes, so only the click's own sequence is
    // compared.
    gestures.events.clear();

    click (0);

    EXPECT_EQ (d.processor.selectedBand.load(), 0);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::freqGlobal), 120.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::qGlobal), 6.04f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band3Gain), 2.0f);   // band 3 committed before the cut was loaded
    EXPECT_FLOAT_EQ (d.processor.bandQ[3].load(), 0.9f);

    // The load writes "freq_global" inside the grab's own gesture: gestures never nest.
    const std::vector<juce::String> expected {
        "+lowcut_freq", "+freq_global",
        "+band3_gain", "-band3_gain", "+band3_freq", "-band3_freq",
        "+q_global", "-q_global",
        "+lowcut_enabled", "-lowcut_enabled",
        "-lowcut_freq", "-freq_global",
    };
    // "+" opens a gesture and "-" closes it. The committed band 3 values and the loaded Q each
    // open and close at once. The grab's lowcut_freq and freq_global stay open until the release.
    EXPECT_EQ (gestures.events, expected);
}

TEST_F (EQGraphHandles, BandGrabGesturesCloseInTheOrderTheyOpened)
{
    pressHandle (3);
    drag (pressPosition + juce::Point<float> (20.0f, -20.0f));
    release();

    // The grab opens the band's frequency and gain and the global frequency and gain. It writes
    // q_global briefly while loading, then closes all four in the order they opened.
    const std::vector<juce::String> expected {
        "+band3_freq", "+band3_gain", "+freq_global", "+gain_global",
        "+q_global", "-q_global",
        "-band3_freq", "-band3_gain", "-freq_global", "-gain_global",
    };
    EXPECT_EQ (gestures.events, expected);
}

TEST_F (EQGraphHandles, PressBesideEveryHandleKeepsTheSelection)
{
    d.processor.selectedBand = 4;
    // (240, 20) is far from every handle in its starting place, so the press, the drag and the alt
    // release must all do nothing.
    press ({ 240.0f, 20.0f });
    drag ({ 300.0f, 60.0f });
    release (true);
    EXPECT_EQ (d.processor.selectedBand.load(), 4);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band4Freq), 960.0f);
    // No gesture at all shows that the alt release did not reset band 4.
    EXPECT_TRUE (gestures.events.empty());
}

TEST_F (EQGraphHandlesUnprepared, PressBeforePreparingDoesNothing)
{
    d.set (ParamIDs::band3Gain, 5.0f);
    // On an unprepared processor the press starts no drag, so the drag and alt release that follow
    // must change nothing.
    pressHandle (3);
    EXPECT_EQ (d.graph->dragIndex, -1);
    drag (pressPosition + juce::Point<float> (30.0f, -30.0f));
    release (true);

    EXPECT_EQ (d.processor.selectedBand.load(), -1);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band3Gain), 5.0f);
    EXPECT_FLOAT_EQ (d.get (ParamIDs::band3Freq), 381.0f);
    EXPECT_TRUE (gestures.events.empty());
}

TEST_F (EQGraphHandles, HoverNamesTheHandleUnderThePointer)
{
    d.set (ParamIDs::band5Gain, -3.0f);
    struct Case { int handle; const char* text; };
    // Bands show frequency and gain: in Hz below 1 kHz, and in kHz with one decimal above it. Cuts
    // show their frequency and filter type.
    const Case cases[] { { 3, "381 Hz, 0.0 dB" }, { 5, "2.4 kHz, -3.0 dB" }, { 0, "25 Hz (High-Pass)" }, { 7, "16.0 kHz (Low-Pass)" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto position = d.graph->getHandlePosition (c.handle);
        d.graph->mouseMove (event (position));
        EXPECT_TRUE (d.graph->hoverVisible);
        EXPECT_EQ (d.graph->hoverText, c.text);
        EXPECT_EQ (d.graph->hoverPosition, position);

        d.graph->mouseMove (event ({ 240.0f, 20.0f }));
        EXPECT_FALSE (d.graph->hoverVisible);
    }

    d.graph->mouseMove (event (d.graph->getHandlePosition (3)));
    // Leaving the display hides the label but keeps its last text.
    d.graph->mouseExit (event ({ -5.0f, -5.0f }));
    EXPECT_FALSE (d.graph->hoverVisible);
    EXPECT_EQ (d.graph->hoverText, "381 Hz, 0.0 dB");
}

TEST_F (EQGraphHandles, DragShowsTheBandValueAtTheHandle)
{
    pressHandle (4);
    drag ({ 400.0f, pressPosition.y });   // far right: band 4 stops at 5000 Hz
    EXPECT_TRUE (d.graph->hoverVisible);
    EXPECT_EQ (d.graph->hoverText, "5.0 kHz, 0.0 dB");
    // The label follows the handle, which stopped at 5000 Hz, not the pointer at x 400.
    EXPECT_EQ (d.graph->hoverPosition, d.graph->getHandlePosition (4));

    // While dragging, moving off the handles does not hide the value.
    d.graph->mouseMove (event ({ 20.0f, 20.0f }));
    EXPECT_TRUE (d.graph->hoverVisible);
    release();
    // Only the release hides a value shown during a drag.
    EXPECT_FALSE (d.graph->hoverVisible);
}
