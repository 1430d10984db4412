/*
 * Checks that a press on the EQ graph, or a knob grab, made while a host thread is halfway through
 * a program change, takes nothing from that program. PausedProgram listens to the processor. start
 * runs setCurrentProgram through a HeldHostCall, and the listener holds that call at the program's
 * second off-message-thread parameter write, so the test can use the editor before finish. Under a
 * mutex it logs message-thread writes as "=id", gesture begins as "+id" and ends as "-id". A twin
 * processor, copied from the start state and given only the program, supplies the expected
 * selection, parameters and bandQ.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "editor/PluginEditor.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "support/HeldHostCall.h"
#include "support/ParameterIdOf.h"
#include "support/PointerEvent.h"

namespace
{
// A host that changes the program from its own thread and, through a listener of its own, holds
// it up after its second write, so the window can be used in the middle of it. Logs what reaches
// the host from the message thread: writes, gesture begins and ends.
class PausedProgram : private juce::AudioProcessorListener
{
public:
    // The listener is registered for this object's lifetime only, so it must not outlive the
    // processor.
    explicit PausedProgram (QUORRELAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~PausedProgram() override { processor.removeListener (this); }

    void start (int program)
    {
        call.start ([this, program] { processor.setCurrentProgram (program); });
    }

    void finish() { call.finish(); }

    // Returns a copy taken under the lock, because callbacks can log from the host thread.
    [[nodiscard]] std::vector<juce::String> fromWindow() const
    {
        const std::scoped_lock lock (mutex);
        return window;
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // Changes on the message thread are counted as the window's. Changes on any other thread
        // are the program's own writes.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            log ("=" + idOf (index));
        else if (++programWrites == 2)
            call.holdHere();
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { log ("+" + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { log ("-" + idOf (index)); }
    // Required by the listener interface; changes of this kind are not logged.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void log (const juce::String& entry)
    {
        const std::scoped_lock lock (mutex);
        window.push_back (entry);
    }

    juce::String idOf (int index) const { return parameterIdOf (processor, index); }

    QUORRELAudioProcessor& processor;
    HeldHostCall call;
    // Atomic because it is incremented on the host's thread.
    std::atomic<int> programWrites { 0 };
    // mutable so that the const fromWindow can lock it.
    mutable std::mutex mutex;
    std::vector<juce::String> window;
};
} // namespace

// A press or a knob grab made while a host's program is under way on another thread must not take
// that program's half-written selection and trio as its start: the press selects nothing, the grab
// is overtaken from its start, and once the program is over the window writes nothing more, leaves
// no gesture open, and the program's values stand as the program alone gives them.
TEST (EditorHostProgram, APressOrGrabDuringAHostsProgramTakesNothingFromIt)
{
    // selectedBefore is the band pressed before the program starts. begin runs while the program
    // is held, and carryOn runs after it finishes.
    struct Use
    {
        const char* name;
        int selectedBefore;
        std::function<void (QUORRELAudioProcessorEditor&)> begin, carryOn;
    };

    const auto pressAt = [] (EQGraphComponent& graph, int band, juce::Point<float> by, bool down)
    {
        const auto at = graph.getHandlePosition (band);
        down ? pointerDown (graph, at + by, at) : pointerDrag (graph, at + by, at);
    };
    const auto turn = [] (juce::Slider& knob, float up, bool down)
    {
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        const auto at = centre - juce::Point<float> (0.0f, up);
        down ? pointerDown (knob, at, centre) : pointerDrag (knob, at, centre);
    };
    const auto letGoOfKnob = [] (juce::Slider& knob) { pointerUp (knob, knob.getLocalBounds().getCentre().toFloat()); };
    const auto release = [] (EQGraphComponent& graph, int band) { pointerUp (graph, graph.getHandlePosition (band)); };

    // The first two uses differ only in whether band 3 was already selected. The knob uses start
    // with band 3 selected.
    const Use uses[] {
        { "a press of band 3 while band 2 is selected", 2,
          [&] (auto& e) { pressAt (e.eqGraph, 3, {}, true); },
          [&] (auto& e) { pressAt (e.eqGraph, 3, { 30.0f, -30.0f }, false); release (e.eqGraph, 3); } },
        { "a press of the selected band 3", 3,
          [&] (auto& e) { pressAt (e.eqGraph, 3, {}, true); },
          [&] (auto& e) { pressAt (e.eqGraph, 3, { 30.0f, -30.0f }, false); release (e.eqGraph, 3); } },
        { "a grab of the Gain knob with band 3 selected", 3,
          [&] (auto& e) { turn (e.gainSlider, 0.0f, true); },
          [&] (auto& e) { turn (e.gainSlider, 40.0f, false); turn (e.gainSlider, 60.0f, false); letGoOfKnob (e.gainSlider); } },
        { "a grab of the Freq knob with band 3 selected", 3,
          [&] (auto& e) { turn (e.freqSlider, 0.0f, true); },
          [&] (auto& e) { turn (e.freqSlider, 40.0f, false); letGoOfKnob (e.freqSlider); } },
    };

    for (const auto& use : uses)
    {
        SCOPED_TRACE (use.name);

        const auto prepare = [&] (QUORRELAudioProcessor& p)
        {
            p.setRateAndBufferSizeDetails (48000.0, 512);
            p.prepareToPlay (48000.0, 512);
        };

        QUORRELAudioProcessor processor;
        prepare (processor);
        std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
        auto& editor = dynamic_cast<QUORRELAudioProcessorEditor&> (*opened);
        editor.setVisible (true);

        // Press and release pick the starting band. The timer tick then makes the knobs follow
        // that selection before anything is copied.
        pressAt (editor.eqGraph, use.selectedBefore, {}, true);
        release (editor.eqGraph, use.selectedBefore);
        editor.timerCallback();

        // What the start and the program alone give.
        QUORRELAudioProcessor twin;
        prepare (twin);
        for (auto* parameter : processor.getParameters())
            twin.getParameters()[parameter->getParameterIndex()]->setValue (parameter->getValue());
        for (size_t i = 0; i < processor.bandQ.size(); ++i)
            twin.bandQ[i].store (processor.bandQ[i].load());
        twin.selectedBand.store (processor.selectedBand.load());
        // Must be the same program that the host starts.
        twin.setCurrentProgram (2);

        {
            PausedProgram host (processor);
            host.start (2);   // "mid-high", which selects band 6
            // Runs while the host thread is held partway through the program.
            use.begin (editor);
            host.finish();

            // Timer ticks around carryOn let the editor catch up with the finished program both
            // before and after the continued gesture.
            editor.timerCallback();
            use.carryOn (editor);
            editor.timerCallback();

            // Counts open gestures per ID. A begin while one is already open fails, an end with
            // none open fails, and any count left above zero fails.
            std::map<juce::String, int> open;
            for (const auto& entry : host.fromWindow())
            {
                const auto id = entry.substring (1);
                // Any "=" entry is a write from the message thread, meaning the window wrote
                // something.
                EXPECT_FALSE (entry.startsWith ("=")) << "the window wrote " << id;
                if (entry.startsWith ("+"))
                {
                    EXPECT_EQ (open[id]++, 0) << "begun again: " << id;
                }
                if (entry.startsWith ("-"))
                {
                    EXPECT_GT (open[id]--, 0) << "ended unopened: " << id;
                }
            }
            for (const auto& [id, count] : open)
            {
                EXPECT_EQ (count, 0) << "left open: " << id;
            }
        }

        EXPECT_EQ (processor.selectedBand.load(), twin.selectedBand.load());
        for (auto* parameter : processor.getParameters())
        {
            const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
            EXPECT_EQ (ParameterAccess::read (processor.apvts, id), ParameterAccess::read (twin.apvts, id)) << id;
        }
        for (size_t i = 0; i < processor.bandQ.size(); ++i)
            EXPECT_EQ (processor.bandQ[i].load(), twin.bandQ[i].load()) << "bandQ " << i;

        // Stops at the first failing use, so the later uses do not repeat the failure.
        if (::testing::Test::HasFailure())
            return;
    }
}
