#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "editor/PluginEditor.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "support/HeldHostCall.h"
#include "support/MessageLoop.h"
#include "support/ParameterIdOf.h"
#include "support/PointerEvent.h"
#include "support/StateEnvelope.h"
#include "support/StateShapes.h"

namespace
{
// A host that restores on a thread of its own, through a shell that behaves as the VST3 one: from
// just before its call until the call returns it hands the host nothing, on any thread, and
// otherwise only what comes on the message thread. A listener of the host's may hold the restore
// up at its write of a parameter the window never touches, so the window can be used in the middle
// of it.
class RestoringHost : private juce::AudioProcessorListener
{
public:
    explicit RestoringHost (QUORRELAudioProcessor& p, const juce::String& parameterToHoldAt = {})
        : processor (p), holdIndex (parameterToHoldAt.isEmpty() ? -1 : p.apvts.getParameter (parameterToHoldAt)->getParameterIndex())
    {
        processor.addListener (this);
    }

    ~RestoringHost() override { processor.removeListener (this); }

    /** The host's call on this thread, with the shell's flag around it. */
    void restore (const juce::MemoryBlock& blob)
    {
        inSetState.store (true);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        inSetState.store (false);
    }

    [[nodiscard]] bool restoring() const { return inSetState.load(); }

    /** The call on a thread of the host's; returns once it is held. */
    void start (const juce::MemoryBlock& blob)
    {
        call.start ([this, &blob] { restore (blob); });
    }

    void finish() { call.finish(); }

    /** "+id" and "-id", as the host heard them. */
    [[nodiscard]] std::vector<juce::String> heard() const
    {
        const std::scoped_lock lock (mutex);
        return handedOn;
    }

    /** Gesture ends the shell dropped because a restore was running. */
    [[nodiscard]] std::vector<juce::String> lostEnds() const
    {
        const std::scoped_lock lock (mutex);
        return dropped;
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == holdIndex && ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            call.holdHere();
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { handOn ("+" + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { handOn ("-" + idOf (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void handOn (const juce::String& gesture)
    {
        const std::scoped_lock lock (mutex);

        if (inSetState.load() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            if (gesture.startsWith ("-"))
                dropped.push_back (gesture);
        }
        else
        {
            handedOn.push_back (gesture);
        }
    }

    juce::String idOf (int index) const { return parameterIdOf (processor, index); }

    QUORRELAudioProcessor& processor;
    const int holdIndex;
    HeldHostCall call;
    std::atomic<bool> inSetState { false };
    mutable std::mutex mutex;
    std::vector<juce::String> handedOn, dropped;
};

/** A processor prepared as a host prepares it, with its window open. */
struct PluginWithWindow
{
    PluginWithWindow()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        opened.reset (processor.createEditorIfNeeded());
        editor().setVisible (true);
    }

    QUORRELAudioProcessorEditor& editor() { return dynamic_cast<QUORRELAudioProcessorEditor&> (*opened); }

    QUORRELAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> opened;
};

juce::String program4StateText()
{
    QUORRELAudioProcessor source;
    source.setCurrentProgram (4);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    return textInStateEnvelope (saved);
}

juce::Point<float> centreOf (const juce::Slider& knob) { return knob.getLocalBounds().getCentre().toFloat(); }

void grabAndTurn (juce::Slider& knob, float up)
{
    const auto centre = centreOf (knob);
    pointerDown (knob, centre, centre);
    pointerDrag (knob, centre - juce::Point<float> (0.0f, up), centre);
}

void releaseKnob (juce::Slider& knob) { pointerUp (knob, centreOf (knob)); }

void grabAndDragBand (EQGraphComponent& graph, int band)
{
    const auto at = graph.getHandlePosition (band);
    pointerDown (graph, at, at);
    pointerDrag (graph, at + juce::Point<float> (25.0f, -20.0f), at);
}

void releaseBand (EQGraphComponent& graph, int band) { pointerUp (graph, graph.getHandlePosition (band)); }

void selectBand3 (QUORRELAudioProcessorEditor& editor)
{
    const auto at = editor.eqGraph.getHandlePosition (3);
    pointerDown (editor.eqGraph, at, at);
    pointerUp (editor.eqGraph, at);
    editor.timerCallback();   // the knobs follow the selection
}

void wheelStep (juce::Slider& knob)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.25f;
    knob.mouseWheelMove (pointerEvent (knob, centreOf (knob)), wheel);
}

// Two clicks, then the double-click, which the framework sends after the second release: the
// knob's attachment makes it a turn back to the default.
void doubleClick (juce::Slider& knob)
{
    const auto centre = centreOf (knob);
    pointerDown (knob, centre, centre);
    pointerUp (knob, centre);
    pointerDown (knob, centre, centre, 2);
    pointerUp (knob, centre);
    knob.mouseDoubleClick (pointerEvent (knob, centre, {}, centre, 2));
}

/** In what the host heard, no gesture begins twice or is left open, and none ends unopened from
    `strictFrom` on. */
void expectEveryGestureEndsOnce (const std::vector<juce::String>& heard, size_t strictFrom)
{
    std::map<juce::String, int> open;

    for (size_t i = 0; i < heard.size(); ++i)
    {
        const auto id = heard[i].substring (1);

        if (heard[i].startsWith ("+"))
        {
            EXPECT_EQ (open[id]++, 0) << "begun again: " << id;
        }
        else if (open[id] > 0)
        {
            --open[id];
        }
        else
        {
            EXPECT_LT (i, strictFrom) << "ended unopened: " << id;
        }
    }

    for (const auto& [id, count] : open)
    {
        EXPECT_EQ (count, 0) << "left open: " << id;
    }
}
} // namespace

// A host that restores on a worker thread, without holding the window's thread, while the user lets
// go of a knob, ends a drag, steps a knob with the wheel, double-clicks one, or closes the window in
// the middle of a turn or a drag. The shell drops every gesture end sent while its restore runs, so
// each gesture the host heard begin must end after the restore returns, exactly once, and none may
// begin a second time, in the edit after either.
TEST (EditorHostRestore, EveryGestureTheHostHeardBeginEndsOnceAfterARestoreOnAnotherThread)
{
    using Editor = QUORRELAudioProcessorEditor;

    struct Action
    {
        const char* name;
        std::function<void (Editor&)> before;       // ahead of the restore
        std::function<void (Editor&)> during;       // while it is held up
        std::function<void (Editor&)> afterwards;   // the next edit, once it is over
        bool closesWindow = false;
    };

    // A restore selects nothing: the next edit takes band 3 again and turns the knob.
    const auto turnAgain = [] (juce::Slider Editor::*knob)
    {
        return [knob] (Editor& e)
        {
            selectBand3 (e);
            grabAndTurn (e.*knob, 50.0f);
            releaseKnob (e.*knob);
        };
    };
    const auto letGoOf = [] (juce::Slider Editor::*knob) { return [knob] (Editor& e) { releaseKnob (e.*knob); }; };
    const auto startTurning = [] (juce::Slider Editor::*knob) { return [knob] (Editor& e) { grabAndTurn (e.*knob, 30.0f); }; };
    const auto nothing = [] (Editor&) {};

    const Action actions[] {
        { "let go of the Gain knob", startTurning (&Editor::gainSlider), letGoOf (&Editor::gainSlider), turnAgain (&Editor::gainSlider) },
        { "let go of the Freq knob", startTurning (&Editor::freqSlider), letGoOf (&Editor::freqSlider), turnAgain (&Editor::freqSlider) },
        { "let go of the Q knob", startTurning (&Editor::qSlider), letGoOf (&Editor::qSlider), turnAgain (&Editor::qSlider) },
        { "let go of the Tone knob", startTurning (&Editor::toneSlider), letGoOf (&Editor::toneSlider), turnAgain (&Editor::toneSlider) },
        { "end a drag of band 3", [] (Editor& e) { grabAndDragBand (e.eqGraph, 3); }, [] (Editor& e) { releaseBand (e.eqGraph, 3); },
          [] (Editor& e) { grabAndDragBand (e.eqGraph, 3); releaseBand (e.eqGraph, 3); } },
        { "a wheel step on the Gain knob", nothing, [] (Editor& e) { wheelStep (e.gainSlider); }, turnAgain (&Editor::gainSlider) },
        { "a double-click on the Freq knob", nothing, [] (Editor& e) { doubleClick (e.freqSlider); }, turnAgain (&Editor::freqSlider) },
        { "close the window during a Gain turn", startTurning (&Editor::gainSlider), nothing, nothing, true },
        { "close the window during a drag of band 3", [] (Editor& e) { grabAndDragBand (e.eqGraph, 3); }, nothing, nothing, true },
    };

    juce::MemoryBlock saved;
    {
        QUORRELAudioProcessor other;
        other.setCurrentProgram (4);
        ParameterAccess::write (other.apvts, ParamIDs::bandGain (7), 6.0f);
        other.getStateInformation (saved);
    }

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.name);

        PluginWithWindow plugin;
        auto& processor = plugin.processor;
        auto& opened = plugin.opened;
        auto* editor = &plugin.editor();

        selectBand3 (*editor);

        std::vector<juce::String> heard, lost;
        size_t afterwardsFrom = 0;
        {
            RestoringHost host (processor, ParamIDs::bandGain (7));
            action.before (*editor);
            host.start (saved);
            action.during (*editor);

            if (action.closesWindow)
                opened.reset();

            host.finish();
            pumpMessagesFor (60);

            afterwardsFrom = host.heard().size();
            if (opened != nullptr)
            {
                action.afterwards (*editor);
                pumpMessagesFor (60);
            }

            heard = host.heard();
            lost = host.lostEnds();
        }

        for (const auto& end : lost)
            ADD_FAILURE() << "ended inside the restore: " << end.substring (1);

        // A begin sent inside the restore never reached the host; its end, after, may come unasked.
        expectEveryGestureEndsOnce (heard, afterwardsFrom);

        if (::testing::Test::HasFailure())
        {
            for (const auto& entry : heard)
                ADD_FAILURE() << "heard " << entry;
            return;
        }
    }
}

// The shell drops every gesture end from the moment its call begins, while the processor still
// reads the text, and whether it then restores or refuses. A knob let go meanwhile must end each
// gesture the host heard begin once the call has returned, exactly once.
TEST (EditorHostRestore, AKnobLetGoWhileTheHostsRestoreStillReadsEndsItsGesturesAfterTheCall)
{
    // 200 KB of content this version does not know takes a few milliseconds to read.
    const auto text = withShape (program4StateText(), stateShapes::lettersInOneValue, 200000);
    const juce::MemoryBlock blobs[] { stateEnvelopeAround (text), stateEnvelopeAround (text.replace ("Parameters", "Params")) };

    PluginWithWindow plugin;
    auto& processor = plugin.processor;
    auto& editor = plugin.editor();
    RestoringHost host (processor);

    // Let-goes that fell inside the reading, by blob.
    int insideTheReading[std::size (blobs)] {};

    for (int attempt = 0; attempt < 400 && (insideTheReading[0] < 5 || insideTheReading[1] < 5); ++attempt)
    {
        SCOPED_TRACE ("attempt " + std::to_string (attempt));
        const auto blob = (size_t) attempt % std::size (blobs);
        const auto heardBefore = host.heard().size();

        selectBand3 (editor);
        grabAndTurn (editor.gainSlider, 30.0f);
        const auto untouched = processor.editSequence.mark();

        std::atomic<bool> called { false };
        std::thread hostThread ([&]
        {
            called.store (true);
            host.restore (blobs[blob]);
        });

        while (! called.load())
            std::this_thread::yield();

        const auto letGoAt = std::chrono::steady_clock::now() + std::chrono::microseconds (30 * (attempt % 10));
        while (std::chrono::steady_clock::now() < letGoAt)
            std::this_thread::yield();

        const auto stillReading = [&] { return host.restoring() && processor.editSequence.mark() == untouched; };
        const bool before = stillReading();
        releaseKnob (editor.gainSlider);
        insideTheReading[blob] += before && stillReading();

        hostThread.join();
        pumpMessagesFor (20);

        const auto heard = host.heard();
        expectEveryGestureEndsOnce (std::vector<juce::String> (heard.begin() + (long) heardBefore, heard.end()), 0);

        for (const auto& end : host.lostEnds())
            ADD_FAILURE() << "ended inside the call: " << end.substring (1);

        if (::testing::Test::HasFailure())
            return;
    }

    EXPECT_GT (insideTheReading[0], 0) << "let-goes inside the reading of a state it restored";
    EXPECT_GT (insideTheReading[1], 0) << "let-goes inside the reading of a state it refused";
}

// A knob let go and taken again while a host's thread reads a state it then refuses: the shell
// drops the second begin as it drops every end, so the host still holds the gestures the first
// grab began, and the turn that goes on after the call must end each of them once.
TEST (EditorHostRestore, AKnobLetGoAndTakenAgainDuringARefusedRestoreEndsEachGestureOnce)
{
    // Read in full, element by element, then refused for its root's name.
    constexpr StateFiller emptyElements { "EmptyElements", "", "<a/>", false };
    const auto blob = stateEnvelopeAround (withFillerInsideTheRoot (program4StateText(), emptyElements, 240000)
                                               .replace ("Parameters", "Params"));

    PluginWithWindow plugin;
    auto& processor = plugin.processor;
    auto& editor = plugin.editor();
    RestoringHost host (processor);
    int insideTheCall = 0;

    for (int attempt = 0; attempt < 400 && insideTheCall < 5; ++attempt)
    {
        SCOPED_TRACE ("attempt " + std::to_string (attempt));
        const auto heardBefore = host.heard().size();

        selectBand3 (editor);
        grabAndTurn (editor.gainSlider, 30.0f);

        std::atomic<bool> called { false };
        std::thread hostThread ([&]
        {
            called.store (true);
            host.restore (blob);
        });

        while (! called.load())
            std::this_thread::yield();

        const bool before = host.restoring();
        releaseKnob (editor.gainSlider);
        grabAndTurn (editor.gainSlider, 40.0f);
        insideTheCall += before && host.restoring();

        hostThread.join();
        pumpMessagesFor (20);

        const auto centre = centreOf (editor.gainSlider);
        pointerDrag (editor.gainSlider, centre - juce::Point<float> (0.0f, 60.0f), centre);
        releaseKnob (editor.gainSlider);
        pumpMessagesFor (20);

        const auto heard = host.heard();
        const std::vector<juce::String> sinceGrab (heard.begin() + (long) heardBefore, heard.end());
        expectEveryGestureEndsOnce (sinceGrab, 0);

        for (const auto& end : host.lostEnds())
            ADD_FAILURE() << "ended inside the call: " << end.substring (1);

        if (::testing::Test::HasFailure())
        {
            for (const auto& entry : sinceGrab)
                ADD_FAILURE() << "heard " << entry;
            return;
        }
    }

    EXPECT_GE (insideTheCall, 5) << "let-goes and grabs inside the call";
}
