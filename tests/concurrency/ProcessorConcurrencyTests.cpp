#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

namespace
{
// The host's audio thread processes while a host thread switches programs and restores state,
// an automation thread writes parameters and the editor side reads the shared fields. Run
// under the thread sanitizer this proves that no field is touched by two threads unguarded.
TEST (ProcessorConcurrency, ProcessingRacesProgramsStateRestoresAndParameterWrites)
{
    QUORRELAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    processor.setCurrentProgram (3);
    processor.bandQ.front() = 6.04f;
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        juce::Random random (11);
        bool finite = true;

        while (! done.load() || blocks.load() < 2000)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    finite = finite && std::isfinite (buffer.getSample (channel, i));

            ++blocks;
        }

        EXPECT_TRUE (finite);
    });

    std::thread host ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            processor.setCurrentProgram (i % 6);

            if (i % 3 == 0)
                processor.setStateInformation (savedState.getData(), (int) savedState.getSize());

            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
        }
    });

    std::thread automation ([&]
    {
        for (int i = 0; i < 3000; ++i)
        {
            ParameterAccess::write (processor.apvts, ParamIDs::bandGain (1 + i % 6), (float) (i % 25));
            ParameterAccess::write (processor.apvts, ParamIDs::qGlobal, 0.5f + (float) (i % 10));
            ParameterAccess::write (processor.apvts, ParamIDs::highCutQ, (float) (i % 4) * 0.5f);
            ParameterAccess::write (processor.apvts, ParamIDs::lowCutEnabled, (float) (i % 2));
            // A host may leave a switch in between; each restore hands it its snapped value.
            processor.apvts.getParameter (ParamIDs::highCutEnabled)->setValueNotifyingHost (i % 2 == 0 ? 0.43f : 0.57f);
        }
    });

    // The editor's side: selection, shelf toggles and reads of what the audio thread produces.
    for (int i = 0; i < 3000; ++i)
    {
        processor.selectedBand = i % 9 - 1;
        processor.band6IsShelf = i % 5 == 0;
        [[maybe_unused]] const bool present = processor.signalPresent.load();
        [[maybe_unused]] const float magnitude = processor.outputAnalyser.getMagnitude (i % SpectrumAnalyser::numBins);
        [[maybe_unused]] const float q = processor.bandQ[(size_t) (i % 8)].load();
    }

    host.join();
    automation.join();
    done = true;
    audio.join();

    EXPECT_GE (blocks.load(), 2000);
}
} // namespace
