/*
 * Runs one scripted host session twice, on a processor with no editor and on one whose editor was
 * created at construction, and requires both to match exactly after every step. Session drives one
 * processor. fromHost runs a step's writes on a new thread and joins it; onMessageThread runs the
 * step on the calling thread. Either way settle then pumps messages, plays four blocks of seeded
 * noise, appends the output and records a snapshot. The test compares snapshots value by value,
 * then output sample by sample, naming the first step whose audio differs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

namespace
{
// One scripted session: host writes from a host-like thread between blocks, selections made
// outside the window, programs, a save and a restore. Whether a window is open must not change
// a single output sample, parameter or slope code.
class Session
{
public:
    // Both sessions are prepared identically, so the editor is the only difference between them.
    // It exists from the first step, so its timer and attachments are live for the whole script.
    explicit Session (bool withEditor)
    {
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);

        if (withEditor)
            editor.reset (processor.createEditorIfNeeded());
    }

    /** What the host sends, from a thread of its own, as it would inside process(). */
    void fromHost (const char* name, std::function<void (QUORRELAudioProcessor&)> writes)
    {
        // The lambda captures by reference, which holds only because the thread is joined before
        // settle runs; steps therefore never overlap.
        std::thread host ([&] { writes (processor); });
        host.join();
        settle (name);
    }

    /** What happens on the message thread: a program from the menu, a selection made elsewhere. */
    void onMessageThread (const char* name, std::function<void (QUORRELAudioProcessor&)> action)
    {
        action (processor);
        settle (name);
    }

    struct Snapshot
    {
        juce::String step;
        std::vector<std::pair<juce::String, float>> values;   // every parameter, bandQ, the selection
    };

    // Each settle appends 4 blocks × (256 left + 256 right) = 2048 samples, laid out block by
    // block with channel 0 before channel 1.
    std::vector<float> output;
    std::vector<Snapshot> snapshots;

private:
    static constexpr int blockSize = 256;

    // The window's timer ticks and the knobs' queued updates run, then audio plays.
    void settle (const char* name)
    {
        // Pumping before any audio plays lets updates the editor queued land in this step's
        // snapshot rather than a later one.
        pumpMessagesFor (70);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // Both sessions seed noise with 17, so they receive the same input sequence, in
                // [-0.5, 0.5).
                buffer.setSample (0, i, noise.nextFloat() - 0.5f);
                buffer.setSample (1, i, noise.nextFloat() - 0.5f);
            }

            // The buffer is processed in place and refilled each block, so every block's output
            // comes from fresh input.
            processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            output.insert (output.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }

        Snapshot snapshot { name, {} };
        // Values are recorded in getParameters order, which is identical in both sessions, so the
        // test can pair them by index. The reference dynamic_cast throws std::bad_cast for a
        // parameter without an ID.
        for (auto* parameter : processor.getParameters())
            snapshot.values.emplace_back (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID, parameter->getValue());
        for (size_t i = 0; i < processor.bandQ.size(); ++i)
            snapshot.values.emplace_back ("bandQ" + juce::String ((int) i), processor.bandQ[i].load());
        snapshot.values.emplace_back ("selectedBand", (float) processor.selectedBand.load());
        snapshots.push_back (std::move (snapshot));
    }

    QUORRELAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Random noise { 17 };
};

void write (QUORRELAudioProcessor& p, const juce::String& id, float value) { ParameterAccess::write (p.apvts, id, value); }

void runScript (Session& s)
{
    juce::MemoryBlock saved;

    s.fromHost ("cuts on", [] (auto& p) { write (p, ParamIDs::lowCutEnabled, 1.0f); write (p, ParamIDs::lowCutFreq, 60.0f);
                                          write (p, ParamIDs::highCutEnabled, 1.0f); });
    s.onMessageThread ("low cut selected", [] (auto& p) { p.selectedBand = 0; });
    s.fromHost ("trio written", [] (auto& p) { write (p, ParamIDs::freqGlobal, 100.0f); write (p, ParamIDs::qGlobal, 2.08f); });
    // Writes back the value just read, which is a same-value write.
    s.fromHost ("lowcut_q re-sent", [] (auto& p) { write (p, ParamIDs::lowCutQ, ParameterAccess::read (p.apvts, ParamIDs::lowCutQ)); });
    s.fromHost ("lowcut_q moved", [] (auto& p) { write (p, ParamIDs::lowCutQ, 1.5f); });
    s.fromHost ("out of range", [] (auto& p) { write (p, ParamIDs::freqGlobal, 2000.0f); write (p, ParamIDs::qGlobal, 6.04f); });
    s.onMessageThread ("telephone", [] (auto& p) { p.setCurrentProgram (5); });
    s.onMessageThread ("high cut selected", [] (auto& p) { p.selectedBand = 7; });
    s.fromHost ("high cut trio", [] (auto& p) { write (p, ParamIDs::freqGlobal, 5003.0f); write (p, ParamIDs::qGlobal, 9.0f); });
    s.onMessageThread ("band 3 selected", [] (auto& p) { p.selectedBand = 3; });
    s.fromHost ("band trio", [] (auto& p) { write (p, ParamIDs::gainGlobal, 6.0f); write (p, ParamIDs::freqGlobal, 700.0f);
                                           write (p, ParamIDs::qGlobal, 3.0f); write (p, ParamIDs::band3Gain, -4.0f); });
    s.onMessageThread ("mid-high", [] (auto& p) { p.setCurrentProgram (2); });
    s.fromHost ("band 6 trio", [] (auto& p) { write (p, ParamIDs::gainGlobal, -5.0f); write (p, ParamIDs::qGlobal, 0.5f); });
    // Saves, then moves the selection in the same step, so the next trio targets band 1 after the
    // save.
    s.onMessageThread ("saved", [&saved] (auto& p) { p.getStateInformation (saved); p.selectedBand = 1; });
    s.fromHost ("band 1 trio", [] (auto& p) { write (p, ParamIDs::gainGlobal, 9.0f); write (p, ParamIDs::qGlobal, 1.7f); });
    // Reapplies the state saved two steps earlier, from the host thread, after the band 1 trio has
    // changed values.
    s.fromHost ("restored", [&saved] (auto& p) { p.setStateInformation (saved.getData(), (int) saved.getSize()); });
    s.fromHost ("after restore", [] (auto& p) { write (p, ParamIDs::qGlobal, 12.0f); write (p, ParamIDs::gainGlobal, 1.0f); });
}
} // namespace

TEST (EditorDifferential, OneHostSessionSoundsAndEndsTheSameWithOrWithoutTheWindow)
{
    // Each session owns its own processor, so running the scripts one after the other cannot leak
    // state between them.
    Session closed (false), open (true);
    runScript (closed);
    runScript (open);

    ASSERT_EQ (closed.snapshots.size(), open.snapshots.size());
    for (size_t step = 0; step < closed.snapshots.size(); ++step)
    {
        SCOPED_TRACE ("after step \"" + closed.snapshots[step].step + "\"");
        const auto& without = closed.snapshots[step].values;
        const auto& with = open.snapshots[step].values;
        ASSERT_EQ (without.size(), with.size());
        for (size_t i = 0; i < without.size(); ++i)
            EXPECT_EQ (without[i].second, with[i].second) << without[i].first;
    }

    ASSERT_EQ (closed.output.size(), open.output.size());
    // Step count × 2048 samples, so the quotient is 2048. For example, sample 5000 maps to step
    // 5000 / 2048 = 2, "trio written".
    const auto samplesPerStep = closed.output.size() / closed.snapshots.size();
    for (size_t i = 0; i < closed.output.size(); ++i)
    {
        if (closed.output[i] != open.output[i])
        {
            ADD_FAILURE() << "output differs first at sample " << i << ", step \""
                          << closed.snapshots[i / samplesPerStep].step << "\"";
            // Only the first differing sample is reported.
            break;
        }
    }
}
