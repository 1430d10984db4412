/*
 * Checks that the allocation counter really sees heap allocations, then that a prepared EQ engine,
 * spectrum analyser and tilt filter make none while processing. The first test proves the counter
 * three ways: a nested scope still counts its own allocations, malloc and calloc are counted where
 * the counter says it can, and another thread's allocation shows only in the all-threads total.
 * The fixture fills a 4-channel, 512-sample buffer with seeded noise in [-1, 1). Each test
 * prepares its object before opening a ScopedAllocationCount, so only the work inside the loop is
 * counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "engine/EQEngine.h"
#include "engine/SpectrumAnalyser.h"
#include "engine/TiltFilter.h"

namespace
{
// Keeps the optimiser from eliding an allocation that is freed right away.
void* volatile escapedPointer = nullptr;

// Storing the pointer in a volatile global makes it observable, so the compiler cannot drop the
// allocation and its matching free.
template <typename T>
T* escape (T* ptr)
{
    escapedPointer = ptr;
    return ptr;
}

// Every zero-allocation test below is worthless if the counter itself misses allocations.
TEST (AllocationCounter, SeesAllocationsOfThisThreadOnly)
{
    if (! ScopedAllocationCount::isSupported())
        GTEST_SKIP() << "sanitizer build: the allocator is not replaced";

    // The outer scope stays open while the inner one runs, and the inner one must still report
    // exactly the two allocations made inside it: the int and the 64-element array.
    ScopedAllocationCount outer;
    {
        ScopedAllocationCount inner;
        auto owned = std::make_unique<int> (1);
        auto array = std::make_unique<double[]> (64);
        EXPECT_EQ (inner.allocations(), 2);
    }

    // Only where the counter reports that the malloc family is counted; each pointer goes through
    // escape before it is freed.
    if (ScopedAllocationCount::mallocFamilyCounted())
    {
        ScopedAllocationCount scope;
        std::free (escape (std::malloc (16)));
        std::free (escape (std::calloc (4, 4)));
        EXPECT_EQ (scope.allocations(), 2);
    }

    // The worker spins until `go`, so its allocation happens only after `scope` is open; this
    // thread's count stays 0 while the all-threads count reaches at least 1.
    std::atomic<bool> go { false };
    std::thread worker ([&go]
    {
        while (! go.load())
            std::this_thread::yield();

        delete escape (new long (3));
    });

    ScopedAllocationCount scope;
    go = true;
    worker.join();
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_GE (scope.allocationsOnAllThreads(), 1);
}

//==============================================================================
// Prepared objects on the audio path: many blocks, with every kind of change that redesigns
// coefficients or switches paths, and not one heap allocation.
class AudioPathAllocations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! ScopedAllocationCount::isSupported())
            GTEST_SKIP() << "sanitizer build: the allocator is not replaced";

        // A fixed seed gives the same noise on every run.
        juce::Random random (21);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);
    }

    juce::AudioBuffer<float> buffer { 4, 512 };
};

TEST_F (AudioPathAllocations, EngineProcess)
{
    EQEngine engine;
    engine.prepare (48000.0);
    engine.reset();

    // The 64-sample mono buffer and the zero-length stereo buffer give the engine odd channel
    // counts and an empty block in every iteration.
    juce::AudioBuffer<float> stereo (2, 512), mono (1, 64), empty (2, 0);
    stereo.makeCopyOf (buffer);
    // The low-cut and high-cut Q values step through these six every 10 blocks.
    const float codes[] = { 0.1f, 2.08f, 4.06f, 6.04f, 8.02f, 10.0f };

    ScopedAllocationCount scope;

    // The parameters change on every block so that coefficients are redesigned often. For example,
    // at block 20 band 0 gets gain ((1 + 0) % 5) * 3 - 6 = -3 dB; gains range from -6 to +6 dB in
    // steps of 3. At block 3, band 2 gets 100 * 3 * 1.3 = 390 Hz. Q runs from 0.5 to 2.5.
    for (int block = 0; block < 400; ++block)
    {
        for (int band = 0; band < EQEngine::numBands; ++band)
        {
            engine.gain[band] = (float) ((block / 20 + band) % 5) * 3.0f - 6.0f;
            engine.freq[band] = 100.0f * (float) (band + 1) * (1.0f + 0.1f * (float) (block % 7));
            engine.q[band] = 0.5f + 0.25f * (float) (block % 9);
        }

        // The outer bands switch between shelf and bell every 50 blocks. The low cut is off
        // whenever (block / 30) % 3 is 0, and the high cut is off whenever (block / 40) % 3 is 1,
        // so both filters switch paths as well.
        engine.isShelf[0] = engine.isShelf[5] = (block / 50) % 2 == 0;
        engine.lowCutEnabled = (block / 30) % 3 != 0;
        engine.highCutEnabled = (block / 40) % 3 != 1;
        engine.lowCutQ = engine.highCutQ = codes[(block / 10) % 6];
        engine.lowCutFreq = 30.0f + (float) (block % 11) * 10.0f;
        engine.highCutFreq = 15000.0f - (float) (block % 13) * 500.0f;

        // Every third block processes the 4-channel fixture buffer, and the others process the
        // stereo copy.
        engine.process (block % 3 == 0 ? buffer : stereo);
        engine.process (mono);
        engine.process (empty);
    }

    EXPECT_EQ (scope.allocations(), 0);
}

TEST_F (AudioPathAllocations, AnalyserPushSamples)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    // Every tenth push is longer than the FIFO holds, so the dropped tail is exercised too.
    std::vector<float> longPush (10000);

    // 10000 samples taken in turn from the four channels, wrapping every 512 samples.
    for (size_t i = 0; i < longPush.size(); ++i)
        longPush[i] = buffer.getSample ((int) i % 4, (int) i % 512);

    ScopedAllocationCount scope;

    for (int block = 0; block < 200; ++block)
    {
        // The other pushes are 508 to 512 samples long (512 - block % 5), so block edges keep
        // moving against the analyser's frame boundaries.
        if (block % 10 == 0)
            analyser.pushSamples (longPush.data(), (int) longPush.size());
        else
            analyser.pushSamples (buffer.getReadPointer (block % 4), 512 - block % 5);
    }

    EXPECT_EQ (scope.allocations(), 0);
    // A non-zero magnitude at bin 100 shows that the pushes went through the analysis and were not
    // just dropped.
    EXPECT_GT (analyser.getMagnitude (100), 0.0f) << "frames were transformed";
}

TEST_F (AudioPathAllocations, TiltSetTiltAndProcess)
{
    TiltFilter tilt;
    tilt.prepare (48000.0);
    tilt.setLowShelfFrequency (250.0f);
    tilt.setHighShelfFrequency (8000.0f);

    juce::AudioBuffer<float> mono (1, 128);
    int redesigns = 0;

    ScopedAllocationCount scope;

    // The target switches between 1 and 0 every 10 blocks, and the ramp spreads each change over
    // several blocks. A block counts as a redesign when the last tilt value moved, and more than
    // 100 of the 3000 blocks must do so.
    for (int block = 0; block < 3000; ++block)
    {
        const auto before = tilt.getLastTiltValue();
        tilt.setTilt ((block / 10) % 2 == 0 ? 1.0f : 0.0f);   // a 50 ms ramp takes a few blocks
        // Every fourth block is the 128-sample mono buffer, and the others are the 4-channel,
        // 512-sample buffer.
        tilt.process (block % 4 == 0 ? mono : buffer);
        redesigns += tilt.getLastTiltValue() != before ? 1 : 0;
    }

    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_GT (redesigns, 100);
}
} // namespace
