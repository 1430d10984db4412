/*
 * Drives the editor with pointer events on display handles and knobs, while a GestureRecorder or
 * ShellListener built on the processor logs gesture begins, ends and parameter writes as a host
 * would see them. Each test then checks that begins and ends pair up per parameter, never nest or
 * stay open, and that writes fall inside their gesture. Edits run in sequence on one editor, so
 * the selection one edit leaves is the start of the next, while a new recorder per edit judges
 * each edit alone. The later tests also replay a program or a state restore mid-edit and compare
 * the result with a twin processor given the same start.
 */
#include "EditorTestSupport.h"

#include <functional>
#include "support/GestureRecorder.h"
#include "support/MessageLoop.h"
#include "support/ShellListener.h"

using namespace EditorTest;

namespace
{
// Every edit the window makes, as a host sees it: one gesture per parameter at a time, each
// begin with its end, and every value written while its gesture is open.
class EditorGestures : public Fixture
{
protected:
    // The editor is destroyed first, while the recorder still exists to log whatever that teardown
    // sends; the recorder goes after it.
    void TearDown() override
    {
        Fixture::TearDown();
        recorder.reset();
    }

    // gtest evaluates a streamed message only when its check fails, so front() is never called on
    // an empty container. The last check keeps an edit that reached the host with no events at all
    // from passing.
    void expectCleanGestures()
    {
        EXPECT_TRUE (recorder->nested.empty()) << "nested: " << recorder->nested.front();
        EXPECT_TRUE (recorder->unmatchedEnds.empty()) << "ended unopened: " << recorder->unmatchedEnds.front();
        EXPECT_TRUE (recorder->stillOpen().empty()) << "left open: " << recorder->stillOpen().front();
        EXPECT_TRUE (recorder->writesOutside.empty()) << "written outside a gesture: " << recorder->writesOutside.front();
        EXPECT_FALSE (recorder->events.empty());
    }

    // Pointer steps on the display.
    void press (int handle)
    {
        // Stores the handle's position as the anchor for drag and release; pressing another handle
        // moves the anchor.
        handleAt = editor->eqGraph.getHandlePosition (handle);
        editor->eqGraph.mouseDown (pointerEvent (editor->eqGraph, handleAt, juce::ModifierKeys::leftButtonModifier, handleAt));
    }

    void drag (juce::Point<float> by)
    {
        // Offsets are taken from the anchor, and the anchor is passed as the mouse-down position,
        // so the drag distance is measured from the press.
        editor->eqGraph.mouseDrag (pointerEvent (editor->eqGraph, handleAt + by, juce::ModifierKeys::leftButtonModifier, handleAt));
    }

    // Releases back at the anchor rather than at the last drag point; no modifiers by default,
    // altModifier for the Alt-reset edits.
    void release (juce::ModifierKeys mods = {}) { editor->eqGraph.mouseUp (pointerEvent (editor->eqGraph, handleAt, mods, handleAt)); }

    // Pointer steps on a knob: press in its middle and move up.
    void grab (juce::Slider& knob)
    {
        // The centre is in the knob's own coordinates, matching the events built for that knob.
        knobCentre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (pointerEvent (knob, knobCentre, juce::ModifierKeys::leftButtonModifier, knobCentre));
    }

    void move (juce::Slider& knob, float up)
    {
        // Screen y grows downward, so moving up subtracts: up = 40 puts the pointer at centre.y -
        // 40.
        knob.mouseDrag (pointerEvent (knob, knobCentre - juce::Point<float> (0.0f, up), juce::ModifierKeys::leftButtonModifier, knobCentre));
    }

    void letGo (juce::Slider& knob) { knob.mouseUp (pointerEvent (knob, knobCentre, {}, knobCentre)); }

    // Moves halfway first, then all the way, so the knob sees an intermediate drag before the
    // final one.
    void turnWithThePointer (juce::Slider& knob, float up)
    {
        grab (knob);
        move (knob, up * 0.5f);
        move (knob, up);
        letGo (knob);
    }

    static void restore (QUORRELAudioProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

    std::unique_ptr<GestureRecorder> recorder;
    juce::Point<float> handleAt, knobCentre;
};

// An edit the pointer makes in the window: a knob turn, or a drag on the display.
struct WindowEdit
{
    const char* name;
    // Member pointer resolved against the live editor at run time.
    juce::Slider QUORRELAudioProcessorEditor::*knob;   // none: a drag on the display
};
const WindowEdit displayDrag { "display drag", nullptr };
const WindowEdit gainTurn { "Gain knob", &QUORRELAudioProcessorEditor::gainSlider };
const WindowEdit freqTurn { "Freq knob", &QUORRELAudioProcessorEditor::freqSlider };
const WindowEdit qTurn { "Q knob", &QUORRELAudioProcessorEditor::qSlider };
const WindowEdit toneTurn { "Tone knob", &QUORRELAudioProcessorEditor::toneSlider };
} // namespace

TEST_F (EditorGestures, EveryEditOfTheWindowIsOneGesturePerParameter)
{
    struct Edit
    {
        const char* name;
        std::function<void()> make;
    };
    const Edit edits[] {
        { "press, drag and release band 3", [&] { press (3); drag ({ 20.0f, -15.0f }); drag ({ 40.0f, -30.0f }); release(); } },
        { "press, drag and release the low cut", [&] { press (0); drag ({ 30.0f, -10.0f }); drag ({ 60.0f, 5.0f }); release(); } },
        { "press band 5 after the low cut", [&] { press (5); release(); } },
        { "Alt-reset band 4 after a drag", [&] { press (4); drag ({ -20.0f, 20.0f }); release (juce::ModifierKeys::altModifier); } },
        { "Alt-click the high cut", [&] { press (7); release (juce::ModifierKeys::altModifier); } },
        { "click band 1 into a shelf", [&] { press (1); release(); } },
        { "a press whose release never came", [&] { press (2); drag ({ 10.0f, -10.0f }); press (6); release(); } },
        { "Gain knob with band 6", [&] { editor->timerCallback(); turnWithThePointer (editor->gainSlider, 40.0f); } },
        { "Freq knob with band 6", [&] { turnWithThePointer (editor->freqSlider, -60.0f); } },
        { "Q knob with band 6", [&] { turnWithThePointer (editor->qSlider, 30.0f); } },
        { "Freq knob with the low cut, past its range", [&] { press (0); release(); turnWithThePointer (editor->freqSlider, 120.0f); } },
        { "Q knob with the low cut", [&] { turnWithThePointer (editor->qSlider, 50.0f); } },
        { "Tone knob", [&] { turnWithThePointer (editor->toneSlider, 25.0f); } },
        { "double-click the Freq knob with band 2", [&] {
              press (2);
              release();
              // The double-click comes after band 2 is selected, so it acts on that band's
              // frequency.
              editor->freqSlider.mouseDoubleClick (pointerEvent (editor->freqSlider, {}, juce::ModifierKeys::leftButtonModifier));
          } },
    };

    // Order matters: "Gain knob with band 6" relies on the press(6) that ends the edit before it.
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        // A fresh recorder per edit, so one edit's open gesture cannot be closed by the next one.
        recorder = std::make_unique<GestureRecorder> (processor);
        edit.make();
        expectCleanGestures();
    }
}

TEST_F (EditorGestures, ClosingTheWindowMidEditEndsEveryGestureOpenedForIt)
{
    struct Edit
    {
        const char* name;
        std::function<void()> start;
    };
    const Edit edits[] {
        { "mid-drag of a band", [&] { press (5); drag ({ 15.0f, -25.0f }); } },
        { "mid-drag of the high cut", [&] { press (7); drag ({ -25.0f, 0.0f }); } },
        { "mid-turn of the Gain knob", [&] { press (3); release(); editor->timerCallback(); grab (editor->gainSlider); move (editor->gainSlider, 30.0f); } },
        { "mid-turn of the Freq knob on the low cut", [&] { press (0); release(); grab (editor->freqSlider); move (editor->freqSlider, 30.0f); } },
        { "mid-turn of the Tone knob", [&] { grab (editor->toneSlider); move (editor->toneSlider, -30.0f); } },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        // Assigning replaces and destroys the previous editor before the new recorder exists, so
        // the old editor's teardown is not counted against this edit.
        editor = std::make_unique<Editor> (processor);
        recorder = std::make_unique<GestureRecorder> (processor);

        edit.start();
        // Without an open gesture, closing the window would prove nothing.
        ASSERT_FALSE (recorder->stillOpen().empty());
        // Closing mid-edit: every gesture opened for the edit must now be ended.
        editor.reset();

        expectCleanGestures();
    }
}

// A program or a restore that runs while the pointer drags a handle or turns a knob replaces what
// that edit was changing, even when it leaves the same element selected. The edit ends there: its
// gestures close, it writes nothing more however the pointer carries on, and what plays is what
// the program or the state gave.
TEST_F (EditorGestures, AProgramOrARestoreEndsTheDragOrTurnItRunsUnder)
{
    juce::MemoryBlock defaults, saved;
    processor.getStateInformation (defaults);
    {
        // The saved state comes from a separate processor: program 4, the first bandQ set to 6.04
        // and band 2's gain at -7.5 dB, all different from the defaults.
        QUORRELAudioProcessor other;
        other.setCurrentProgram (4);
        other.bandQ.front() = 6.04f;
        ParameterAccess::write (other.apvts, ParamIDs::band2Gain, -7.5f);
        other.getStateInformation (saved);
    }

    struct Replacement
    {
        const char* name;
        int element;   // selected when the edit starts
        std::function<void (QUORRELAudioProcessor&)> run;
    };
    const Replacement replacements[] {
        { "\"mid-high\", which selects band 6, over band 3", 3, [] (auto& p) { p.setCurrentProgram (2); } },
        { "\"mid-high\" over band 6, which it selects again", 6, [] (auto& p) { p.setCurrentProgram (2); } },
        { "\"init\" over band 3", 3, [] (auto& p) { p.setCurrentProgram (0); } },
        { "a restore over band 3", 3, [&] (auto& p) { restore (p, saved); } },
    };

    const WindowEdit edits[] { displayDrag, gainTurn, freqTurn, qTurn };

    for (const auto& replacement : replacements)
    {
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (juce::String (edit.name) + " under " + replacement.name);

            // The same start each time; the program that selects band 6 brings it into the trio.
            editor.reset();
            // Every combination starts from the default state, so a previous run's program or
            // restore does not leak in.
            restore (processor, defaults);
            // Element 6 is reached through program 2, the same way for the processor and for the
            // twin.
            const auto select = [&] (QUORRELAudioProcessor& p)
            {
                if (replacement.element == 6)
                    p.setCurrentProgram (2);
            };
            select (processor);
            editor = std::make_unique<Editor> (processor);
            editor->setVisible (true);
            // nullptr for a display drag, otherwise the named knob of this editor.
            juce::Slider* const slider = edit.knob == nullptr ? nullptr : &(editor.get()->*edit.knob);

            // Band 3 is selected by a click before recording starts, so that click is not counted.
            if (replacement.element == 3)
            {
                press (3);
                release();
            }

            recorder = std::make_unique<GestureRecorder> (processor);

            if (slider == nullptr)
            {
                press (replacement.element);
                drag ({ 20.0f, -15.0f });
            }
            else
            {
                // One editor refresh runs before the knob is grabbed, as in the gesture test
                // above.
                editor->timerCallback();
                grab (*slider);
                move (*slider, 20.0f);
            }

            // The edit must have written something before it is overtaken.
            ASSERT_FALSE (recorder->writes.empty());
            replacement.run (processor);
            // Counted after the replacement, so only writes the pointer makes afterwards show up.
            const auto writtenBefore = recorder->writes.size();

            if (slider == nullptr)
            {
                drag ({ 45.0f, -35.0f });
                drag ({ 60.0f, -40.0f });
                release();
            }
            else
            {
                move (*slider, 45.0f);
                move (*slider, 60.0f);
                letGo (*slider);
            }
            // A refresh after the pointer is done, so anything it would write late is caught too.
            editor->timerCallback();

            EXPECT_EQ (recorder->writes.size(), writtenBefore) << "written after: " << recorder->writes.back();
            EXPECT_TRUE (recorder->stillOpen().empty()) << "left open: " << recorder->stillOpen().front();
            EXPECT_TRUE (recorder->unmatchedEnds.empty()) << "ended unopened: " << recorder->unmatchedEnds.front();

            // What plays: exactly what a processor given the same start and the same program or state holds.
            QUORRELAudioProcessor twin;
            // The twin gets the same start and the same replacement, but no edit.
            restore (twin, defaults);
            select (twin);
            replacement.run (twin);

            EXPECT_EQ (processor.selectedBand.load(), twin.selectedBand.load());
            for (auto* parameter : processor.getParameters())
            {
                // A reference dynamic_cast throws if a parameter lacks an ID, rather than reading
                // through null.
                const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
                EXPECT_EQ (get (id), ParameterAccess::read (twin.apvts, id)) << id;
            }
            // bandQ and band6IsShelf are atomics read with load(), compared alongside the
            // parameters.
            for (size_t i = 0; i < processor.bandQ.size(); ++i)
                EXPECT_EQ (processor.bandQ[i].load(), twin.bandQ[i].load()) << "bandQ " << i;
            EXPECT_EQ (processor.band6IsShelf.load(), twin.band6IsShelf.load());

            // Stops at the first failing combination so one fault does not flood the output.
            if (HasFailure())
                return;
        }
    }
}

// What the host hears of an edit that a program or a restore overtakes: every gesture the window
// opened ends exactly once, outside the restore (the VST3 shell drops what is sent inside one),
// and a program's writes never land inside the window's open gestures, so a host in touch mode
// does not record them as the user's.
TEST_F (EditorGestures, AnOvertakenEditEndsItsGesturesOnceAndNeverUnderTheProgramOrInsideTheRestore)
{
    juce::MemoryBlock defaults, saved;
    processor.getStateInformation (defaults);
    {
        QUORRELAudioProcessor other;
        other.setCurrentProgram (4);
        // Tone at 0.8 makes the restore change a parameter the Tone knob edit is holding.
        ParameterAccess::write (other.apvts, ParamIDs::tone, 0.8f);
        other.getStateInformation (saved);
    }

    const WindowEdit edits[] { displayDrag, gainTurn, freqTurn, qTurn, toneTurn };

    for (const bool byRestore : { true, false })
    {
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (juce::String (edit.name) + (byRestore ? " under a restore" : " under \"mid-high\" on the message thread"));

            editor.reset();
            restore (processor, defaults);
            // Opened through the processor, so the processor knows this editor as its active one.
            openEditorAsHost();
            juce::Slider* const slider = edit.knob == nullptr ? nullptr : &(editor.get()->*edit.knob);

            // Band 3 is selected and refreshed before the listener starts, so its sequence begins
            // with the edit.
            press (3);
            release();
            editor->timerCallback();

            ShellListener shell (processor);

            if (slider == nullptr)
            {
                press (3);
                drag ({ 20.0f, -15.0f });
            }
            else
            {
                grab (*slider);
                move (*slider, 20.0f);
            }

            // The entries from overtakenFrom up to overtakenTo are what the program or restore
            // itself produced.
            const auto overtakenFrom = shell.sequence.size();

            if (byRestore)
            {
                // Flags the listener while the restore runs, marking what is sent inside it.
                shell.inSetState = true;
                restore (processor, saved);
                shell.inSetState = false;
            }
            else
            {
                processor.setCurrentProgram (2);
            }

            const auto overtakenTo = shell.sequence.size();

            if (slider == nullptr)
            {
                drag ({ 45.0f, -35.0f });
                release();
            }
            else
            {
                move (*slider, 45.0f);
                letGo (*slider);
            }

            editor->timerCallback();
            // Lets messages posted during the edit run before the sequence is checked.
            pumpMessagesFor (20);

            std::map<juce::String, int> open;
            for (size_t i = 0; i < shell.sequence.size(); ++i)
            {
                const auto& entry = shell.sequence[i];
                // The first character marks the entry's kind, and the ID runs to the first space:
                // "+band4Gain x" gives band4Gain.
                const auto id = entry.substring (1).upToFirstOccurrenceOf (" ", false, false);

                if (entry.startsWith ("+"))
                {
                    // The map starts each ID at 0; a begin while the count is already 1 means a
                    // gesture was begun again.
                    EXPECT_EQ (open[id]++, 0) << "begun again: " << id;
                }
                else if (entry.startsWith ("-"))
                {
                    // An end with the count at 0 ended a gesture that was never opened.
                    EXPECT_GT (open[id]--, 0) << "ended unopened: " << id;
                }
                else if (entry.startsWith ("=") && i >= overtakenFrom && i < overtakenTo)
                {
                    // A write produced by the program or restore must not fall while the window
                    // holds that parameter's gesture.
                    EXPECT_EQ (open[id], 0) << "the program's write of " << id << " lands in the window's gesture";
                }
            }
            // Anything still above 0 here was opened and never ended.
            for (const auto& [id, count] : open)
            {
                EXPECT_EQ (count, 0) << "left open: " << id;
            }

            if (HasFailure())
                return;
        }
    }
}
