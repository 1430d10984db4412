#include "unit/EQGraphTestSupport.h"

#include <atomic>
#include <thread>

using namespace EQGraphTest;

// The display paints and edits on the message thread while the audio thread processes and a host
// automates from its own thread; run under the thread sanitizer by the test script.
TEST (EQGraphConcurrency, PaintsAndEditsWhileAudioAndAutomationRun)
{
    Display d;
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto s = 0.3f * (random.nextFloat() - 0.5f);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            d.processor.processBlock (buffer, midi);
        }
    });

    std::thread host ([&]
    {
        auto* gain = d.processor.apvts.getParameter (ParamIDs::band5Gain);
        auto* cut = d.processor.apvts.getParameter (ParamIDs::highCutEnabled);
        for (int i = 0; ! stop.load(); ++i)
        {
            gain->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            cut->setValueNotifyingHost ((float) (i & 1));
            d.processor.bandQ[7].store ((i & 2) != 0 ? 6.04f : 0.1f);
            std::this_thread::yield();
        }
    });

    const auto event = [&] (juce::Point<float> position, juce::Point<float> down) { return mouseEvent (*d.graph, position, down); };

    for (int i = 0; i < 40; ++i)
    {
        const auto handle = d.graph->getHandlePosition (2 + i % 3);
        const auto moved = handle + juce::Point<float> (8.0f, (float) (i % 7) - 3.0f);
        d.graph->mouseDown (event (handle, handle));
        d.graph->mouseDrag (event (moved, handle));
        render (*d.graph);
        d.graph->mouseUp (event (moved, handle));
        d.graph->mouseMove (event (moved, moved));
    }

    stop.store (true);
    audio.join();
    host.join();

    // Whatever was read mid-change, the reused curve still matches the settings now in force.
    const auto reused = render (*d.graph);
    EQGraphComponent fresh (d.processor);
    fresh.setSize (displayWidth, displayHeight);
    fresh.extendedScale = d.graph->extendedScale;   // the scale the last drag found, automation included
    EXPECT_TRUE (sameImages (reused, render (fresh)));
}
