#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AllocationCounter.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

namespace
{
// The audio thread must not allocate once the processor is prepared, whatever the other
// threads do meanwhile: programs, state restores, parameter writes; and whatever the host
// hands over: odd sizes, empty blocks, and blocks longer than it announced.
TEST (ProcessorAllocation, ProcessBlockAllocatesNothingWhileOtherThreadsEdit)
{
    if (! ScopedAllocationCount::isSupported())
        GTEST_SKIP() << "sanitizer build: the allocator is not replaced";

    constexpr int announcedBlock = 256;
    QUORRELAudioProcessor processor;
    processor.prepareToPlay (48000.0, announcedBlock);

    processor.setCurrentProgram (1);
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            processor.setCurrentProgram (i % 6);
            ParameterAccess::write (processor.apvts, ParamIDs::tone, (float) (i % 100) / 100.0f);
            ParameterAccess::write (processor.apvts, ParamIDs::lowCutQ, i % 2 == 0 ? 0.5f : 2.0f);
            processor.selectedBand = i % 9 - 1;
            processor.band1IsShelf = i % 3 == 0;

            if (i % 7 == 0)
                processor.setStateInformation (savedState.getData(), (int) savedState.getSize());

            std::this_thread::yield();
        }
    });

    const int blockSizes[] { announcedBlock, 1, 0, 77, 5000, announcedBlock };   // 5000: past any scratch size
    juce::AudioBuffer<float> buffer (2, 5000);
    juce::MidiBuffer midi;
    juce::Random random (3);
    long long allocations = 0;

    for (int block = 0; block < 3000; ++block)
    {
        const int numSamples = blockSizes[block % (int) std::size (blockSizes)];
        buffer.setSize (2, numSamples, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        ScopedAllocationCount scope;
        processor.processBlock (buffer, midi);
        allocations += scope.allocations();
    }

    done = true;
    host.join();

    EXPECT_EQ (allocations, 0);
}
} // namespace
