#include "unit/EQGraphTestSupport.h"

#include <algorithm>
#include <array>
#include <chrono>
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

// A host saves again and again on its own thread while presses move the selection. The selected
// band plays from the trio, whose gain and Q a host changes; the next press commits them to the
// band. So at every instant each band plays the values written when it was last selected, and a
// save must hold the values of one instant: the tree and the selection read apart miss commits.
TEST (EQGraphConcurrency, EverySaveHoldsTheValuesOfOneInstantWhilePressesMoveTheSelection)
{
    Display d;
    auto& processor = d.processor;

    // Step j selects band 1 + j % 6 and has it play -25 + j / 10 dB and a Q of 0.1 + j / 200; a
    // step a millisecond, as a quick hand would.
    constexpr int firstStep = -6, steps = 500, maximumSaves = 3000;
    const auto bandOfStep = [] (int step) { return 1 + (step - firstStep) % 6; };
    const auto pressBand = [&] (int band)
    {
        const auto at = d.graph->getHandlePosition (band);
        d.graph->mouseDown (mouseEvent (*d.graph, at, at, juce::ModifierKeys::leftButtonModifier));
    };
    const auto step = [&] (int j)
    {
        pressBand (bandOfStep (j));
        d.set (ParamIDs::gainGlobal, -25.0f + 0.1f * (float) j);
        d.set (ParamIDs::qGlobal, 0.1f + 0.005f * (float) j);
    };

    for (int j = firstStep; j < 0; ++j)
        step (j);

    std::atomic<bool> stop { false };
    std::atomic<int> stepsMade { 0 };
    std::vector<juce::MemoryBlock> saves;

    // Each save is held up once, part-way through writing the live values into the tree it copies
    // (which reports each value it changes, on the saving thread), until the next step is made.
    struct HoldUp : juce::ValueTree::Listener
    {
        HoldUp (std::atomic<int>& made, std::atomic<bool>& stopped) : stepsMade (made), stop (stopped) {}

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (std::this_thread::get_id() != savingThread.load() || ! armed)
                return;

            armed = false;
            const auto seen = stepsMade.load();
            while (stepsMade.load() == seen && ! stop.load())
                std::this_thread::yield();
        }

        std::atomic<int>& stepsMade;
        std::atomic<bool>& stop;
        std::atomic<std::thread::id> savingThread;
        bool armed = false;   // the saving thread's alone
    } holdUp { stepsMade, stop };
    processor.apvts.state.addListener (&holdUp);

    std::thread host ([&]
    {
        holdUp.savingThread = std::this_thread::get_id();

        while (! stop.load() && (int) saves.size() < maximumSaves)
        {
            holdUp.armed = true;
            saves.emplace_back();
            processor.getStateInformation (saves.back());
        }
    });

    for (int j = 0; j < steps; ++j)
    {
        step (j);
        ++stepsMade;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    stop.store (true);
    host.join();
    processor.apvts.state.removeListener (&holdUp);

    ASSERT_GT (saves.size(), 100u);
    int torn = 0;

    for (const auto& save : saves)
    {
        QUORRELAudioProcessor restored;
        restored.setStateInformation (save.getData(), (int) save.getSize());
        const auto played = restored.settingsInPlay();

        std::array<int, 6> stepOfBand;
        bool oneInstant = true;
        for (int band = 1; band <= 6; ++band)
        {
            stepOfBand[(size_t) band - 1] = juce::roundToInt ((played.gain[band - 1] + 25.0f) / 0.1f);
            oneInstant = oneInstant && juce::roundToInt ((played.q[band - 1] - 0.1f) / 0.005f) == stepOfBand[(size_t) band - 1];
        }

        // The instant is the latest step seen; every band plays its own last step up to it.
        const auto latest = *std::max_element (stepOfBand.begin(), stepOfBand.end());
        for (int band = 1; band <= 6; ++band)
        {
            auto expected = latest;
            while (bandOfStep (expected) != band)
                --expected;
            oneInstant = oneInstant && stepOfBand[(size_t) band - 1] == expected;
        }

        torn += oneInstant ? 0 : 1;
    }

    EXPECT_EQ (torn, 0) << "of " << saves.size() << " saves";
}
