#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <juce_audio_processors/juce_audio_processors.h>
#include "editor/PluginEditor.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

namespace
{
// Host automation of "q_global" from its own thread, until told to stop.
class QAutomation
{
public:
    explicit QAutomation (QUORRELAudioProcessor& processor)
        : parameter (*processor.apvts.getParameter (ParamIDs::qGlobal)),
          thread ([this] { run(); })
    {
    }

    ~QAutomation()
    {
        stop.store (true);
        thread.join();
    }

    [[nodiscard]] int writes() const noexcept { return count.load(); }

private:
    void run()
    {
        juce::Random random (5);

        while (! stop.load())
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (random.nextFloat());
            parameter.endChangeGesture();
            count.store (count.load() + 1);

            // Hosts automate at most once per audio block. Far faster than any block rate, this
            // still leaves the message thread room: a writer that never pauses re-queues the
            // knob's update as fast as it is delivered, and the message loop never gets out.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    juce::RangedAudioParameter& parameter;
    std::atomic<bool> stop { false };
    std::atomic<int> count { 0 };
    std::thread thread;
};
} // namespace

TEST (EditorLifetime, OpenAndCloseRepeatedlyWhileTheHostAutomatesQ)
{
    QUORRELAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    {
        QAutomation automation (processor);

        for (int round = 0; round < 40; ++round)
        {
            // The selection moves over every element, so the listener stores into each entry.
            processor.selectedBand.store (round % 9 - 1);

            auto* created = processor.createEditorIfNeeded();
            auto* editor = dynamic_cast<QUORRELAudioProcessorEditor*> (created);
            ASSERT_NE (editor, nullptr);
            ASSERT_EQ (processor.getActiveEditor(), created);

            editor->timerCallback();
            pumpMessagesFor (round % 2 == 0 ? 40 : 5);
            editor->qSlider.setValue (0.03 + 0.25 * round, juce::sendNotificationSync);

            delete created;
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
            pumpMessagesFor (2);   // updates queued for the closed editor must come to nothing
        }

        EXPECT_GT (automation.writes(), 0);
    }

    // With no editor open, automation reaches nothing of the window.
    processor.selectedBand.store (3);
    const auto stored = processor.bandQ[3].load();
    processor.apvts.getParameter (ParamIDs::qGlobal)->setValueNotifyingHost (0.9f);
    EXPECT_EQ (processor.bandQ[3].load(), stored);
}
