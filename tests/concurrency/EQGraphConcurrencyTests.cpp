#include "unit/EQGraphTestSupport.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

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

// Presses move the selection from band to band while the audio thread processes. Each band has
// values of its own and the trio is only ever loaded from them, so whatever moment a block reads
// at, every band must reach the engine with its own values: a block that paired one band's
// selection with another band's trio would play it with foreign values.
TEST (EQGraphConcurrency, EveryBlockPlaysEachBandWithItsOwnValuesWhilePressesMoveTheSelection)
{
    Display d;
    auto& processor = d.processor;

    for (int band = 1; band <= 6; ++band)
    {
        d.set (ParamIDs::bandGain (band), (float) (band * 4 - 14));
        processor.bandQ[(size_t) band].store (0.5f + 0.25f * (float) band);
    }

    const auto event = [&] (juce::Point<float> at) { return mouseEvent (*d.graph, at, at, juce::ModifierKeys::leftButtonModifier); };
    const auto pressBand = [&] (int band) { d.graph->mouseDown (event (d.graph->getHandlePosition (band))); };

    // Once round, so that every value has been through the trio and back before the race starts.
    for (int band : { 1, 2, 3, 4, 5, 6, 1 })
        pressBand (band);

    const auto own = processor.settingsInPlay();
    std::array<juce::Point<float>, 7> handles;
    for (int band = 1; band <= 6; ++band)
        handles[(size_t) band] = d.graph->getHandlePosition (band);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, mismatches { 0 };

    std::thread audio ([&]
    {
        // Empty blocks: each still hands the engine its fields, and the reads are most of its time.
        juce::AudioBuffer<float> buffer (2, 0);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            processor.processBlock (buffer, midi);

            for (int i = 0; i < 6; ++i)
                if (processor.eq.gain[i] != own.gain[i] || processor.eq.freq[i] != own.freq[i] || processor.eq.q[i] != own.q[i])
                    ++mismatches;

            ++blocks;
        }
    });

    // More runnable threads than cores: the audio thread is interrupted at every point of a block.
    std::vector<std::thread> crowd;
    for (unsigned i = 0; i < juce::jmax (2u, std::thread::hardware_concurrency()); ++i)
        crowd.emplace_back ([&] { while (! stop.load()) {} });

    const auto end = juce::Time::getMillisecondCounter() + 3000;
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
        d.graph->mouseDown (event (handles[(size_t) (1 + i % 6)]));

    stop.store (true);
    audio.join();
    for (auto& t : crowd)
        t.join();

    EXPECT_GT (blocks.load(), 1000);
    EXPECT_EQ (mismatches.load(), 0) << "of " << blocks.load() << " blocks";
}
