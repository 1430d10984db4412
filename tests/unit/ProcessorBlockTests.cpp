#include "ProcessorFixture.h"

#include "processor/ParamIDs.h"

#include <limits>
#include <vector>

namespace
{
using ProcessorBlock = ProcessorFixture;

TEST_F (ProcessorBlock, DefaultsRaiseTheInputByThreeDecibels)
{
    // Includes a block far longer than prepareToPlay announced: it is processed in full.
    for (const int numSamples : { blockSize, 1, 37, 8 * blockSize + 3 })
    {
        SCOPED_TRACE (numSamples);
        juce::AudioBuffer<float> buffer (2, numSamples);
        fillNoise (buffer, numSamples);
        juce::AudioBuffer<float> input (buffer);
        juce::MidiBuffer midi;

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i) * 1.4125f, 2.0e-6f)
                    << "channel " << channel << " sample " << i;
    }
}

TEST_F (ProcessorBlock, SignalPresentLooksAtTheProcessedFirstChannel)
{
    struct Case { float left, right; bool present; };
    const Case cases[] { { 0.0008f, 0.0f, true }, { 0.0006f, 0.0f, false }, { 0.0f, 0.5f, false }, { 0.25f, 0.25f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " " + juce::String (c.right));
        processor.signalPresent = ! c.present;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), c.left, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), c.right, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.signalPresent.load(), c.present);
    }
}

TEST_F (ProcessorBlock, EmptyBlocksLeaveTheFlagButStillReachTheEngineFields)
{
    processor.signalPresent = true;
    set (ParamIDs::band3Gain, 4.0f);

    for (const auto& shape : { std::pair { 2, 0 }, std::pair { 0, 64 } })
    {
        juce::AudioBuffer<float> buffer (shape.first, shape.second);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (processor.signalPresent.load());
        EXPECT_FLOAT_EQ (processor.eq.gain[2], 4.0f);
    }
}

// The display's two traces: what came in and what goes out. Each analyser must receive the
// channel average (sum / channel count) taken at its own place in the chain; a reference analyser
// fed with that average by hand has to read the same in every bin.
TEST_F (ProcessorBlock, AnalysersReceiveTheChannelAverageBeforeTheEngineAndAfterTheTilt)
{
    set (ParamIDs::band3Gain, 9.0f);
    set (ParamIDs::band5Gain, -12.0f);
    set (ParamIDs::tone, 0.9f);

    SpectrumAnalyser expectedIn, expectedOut;
    expectedIn.prepare (sampleRate);
    expectedOut.prepare (sampleRate);

    const auto pushAverage = [] (SpectrumAnalyser& analyser, const juce::AudioBuffer<float>& buffer)
    {
        std::vector<float> average ((size_t) buffer.getNumSamples());

        for (size_t i = 0; i < average.size(); ++i)
            average[i] = (buffer.getSample (0, (int) i) + buffer.getSample (1, (int) i)) * 0.5f;

        analyser.pushSamples (average.data(), (int) average.size());
    };

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 2 * SpectrumAnalyser::fftSize / blockSize; ++block)
    {
        fillNoise (buffer, 100 + block);
        buffer.applyGain (1, 0, blockSize, 0.3f);   // unequal channels, so the sum is not twice either one
        pushAverage (expectedIn, buffer);
        processor.processBlock (buffer, midi);
        pushAverage (expectedOut, buffer);
    }

    const auto sameSpectrum = [] (const SpectrumAnalyser& actual, const SpectrumAnalyser& expected)
    {
        for (int bin = 0; bin < SpectrumAnalyser::numBins; ++bin)
            if (std::abs (actual.getMagnitude (bin) - expected.getMagnitude (bin)) > 1.0e-5f * expected.getMagnitude (bin) + 1.0e-6f)
                return ::testing::AssertionFailure() << "bin " << bin << ": " << actual.getMagnitude (bin)
                                                     << " instead of " << expected.getMagnitude (bin);
        return ::testing::AssertionSuccess();
    };

    ASSERT_GT (expectedIn.getMagnitude (100), 1.0f) << "two frames were transformed";
    EXPECT_TRUE (sameSpectrum (processor.inputAnalyser, expectedIn));
    EXPECT_TRUE (sameSpectrum (processor.outputAnalyser, expectedOut));
}

TEST_F (ProcessorBlock, ToneParameterLeansTheTilt)
{
    struct Case { float tone; float lowDb, highDb, highHz; };
    const Case cases[] { { 0.0f, 10.0f, -12.0f, 3500.0f }, { 1.0f, -10.0f, 10.0f, 4500.0f }, { 0.5f, 0.0f, 0.0f, 4500.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tone);
        set (ParamIDs::tone, c.tone);
        processBlocks (1);
        EXPECT_NEAR (processor.tiltFilter->getLowShelfGainDb(), c.lowDb, 1.0e-5f);
        EXPECT_NEAR (processor.tiltFilter->getHighShelfGainDb(), c.highDb, 1.0e-5f);
        EXPECT_FLOAT_EQ (processor.tiltFilter->getHighShelfFrequency(), c.highHz);
    }
}

TEST_F (ProcessorBlock, BusLayoutsNeedEqualNonEmptySets)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::discreteChannels (8), Set::discreteChannels (8), true },
        { Set::create7point1(), Set::create7point1(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create7point1(), Set::discreteChannels (8), false },   // same count, other channel types
        { Set::disabled(), Set::disabled(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (cases[i].in);
        layout.outputBuses.add (cases[i].out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), cases[i].accepted);
    }
}

TEST_F (ProcessorBlock, PreparedFollowsTheHostCallsAndANewRateReachesEveryStage)
{
    EXPECT_TRUE (processor.prepared.load());
    processor.releaseResources();
    EXPECT_FALSE (processor.prepared.load());

    processor.prepareToPlay (96000.0, 256);
    EXPECT_TRUE (processor.prepared.load());
    EXPECT_FLOAT_EQ (processor.eq.sampleRate, 96000.0f);
    EXPECT_EQ (processor.inputAnalyser.getSampleRate(), 96000.0);
    EXPECT_EQ (processor.outputAnalyser.getSampleRate(), 96000.0);
    EXPECT_FLOAT_EQ (processor.tiltFilter->getLowShelfFrequency(), 250.0f);
}

// What hosts have been seen to announce. A block size below zero is ignored; a rate that is not
// a positive number leaves every stage at the rate it is built with, 44.1 kHz; a rate outside
// what audio interfaces offer runs at the nearest end of that range. Either way the blocks that
// follow, of any size, come out as from a processor prepared with sane values.
TEST_F (ProcessorBlock, NonsenseFromPrepareToPlayIsProcessedAsSaneValues)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double rate;
        int maximumBlockSize;
        double saneRate;
    };

    const Case cases[] {
        { 48000.0, -1, 48000.0 }, { 96000.0, std::numeric_limits<int>::min(), 96000.0 },
        { 0.0, 512, 44100.0 },    { -48000.0, 512, 44100.0 },   { nan, 512, 44100.0 },
        { inf, 512, 44100.0 },    { -inf, 512, 44100.0 },
        { 1.0e-40, 512, 8000.0 }, { 1.0, 512, 8000.0 },         { 4000.0, 512, 8000.0 },
        { 1.0e6, 512, 768000.0 }, { 1.0e7, 512, 768000.0 },     { 1.0e12, 512, 768000.0 },
        { 1.0e300, 512, 768000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, blocks of up to " << c.maximumBlockSize);
        QUORRELAudioProcessor nonsense, sane;

        for (auto* p : { &nonsense, &sane })
        {
            ParameterAccess::write (p->apvts, ParamIDs::band6Gain, 12.0f);
            ParameterAccess::write (p->apvts, ParamIDs::band6Freq, 15000.0f);
            ParameterAccess::write (p->apvts, ParamIDs::highCutEnabled, 1.0f);
            ParameterAccess::write (p->apvts, ParamIDs::tone, 0.9f);
        }

        EXPECT_NO_THROW (nonsense.prepareToPlay (c.rate, c.maximumBlockSize));
        sane.prepareToPlay (c.saneRate, 512);
        EXPECT_EQ (nonsense.processingRate.load(), c.saneRate);

        for (const int numSamples : { 1, 64, 512, 4096, 5000 })
            ASSERT_TRUE (sameOutput (nonsense, sane, numSamples, numSamples)) << numSamples << "-sample block";
    }
}

// A rate change with the tone at rest: the shelves must sit at their corners for the new rate,
// as in a processor that came to the same tone at that rate and was then prepared again. (A
// fresh one differs in its first samples: it starts flat and takes its design once its ramp
// moves.) Hosts may also prepare twice in a row, at two rates, without a block between.
TEST_F (ProcessorBlock, ARateChangeRedesignsTheToneAtRest)
{
    const auto settle = [] (QUORRELAudioProcessor& p, double rate)
    {
        juce::AudioBuffer<float> silence (2, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < (int) (0.2 * rate); done += blockSize)
        {
            silence.clear();
            p.processBlock (silence, midi);
        }
    };

    const std::vector<double> preparesInARow[] { { 96000.0 }, { 48000.0 }, { 88200.0, 44100.0 } };

    for (const auto tone : { 0.8f, 0.2f })
    {
        set (ParamIDs::tone, tone);
        processor.prepareToPlay (44100.0, blockSize);
        settle (processor, 44100.0);

        for (const auto& prepares : preparesInARow)
        {
            const auto rate = prepares.back();
            SCOPED_TRACE (::testing::Message() << "tone " << tone << ", then at " << rate << " Hz");

            for (const auto r : prepares)
                processor.prepareToPlay (r, blockSize);

            QUORRELAudioProcessor reference;
            ParameterAccess::write (reference.apvts, ParamIDs::tone, tone);
            reference.prepareToPlay (rate, blockSize);
            settle (reference, rate);
            reference.prepareToPlay (rate, blockSize);

            for (int block = 0; block < 8; ++block)
                ASSERT_TRUE (sameOutput (processor, reference, blockSize, block)) << "block " << block;
        }
    }
}

TEST_F (ProcessorBlock, QueriesAnswerForAnEffectWithoutMidiOrTail)
{
    EXPECT_EQ (processor.getName(), "Quorrel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}
} // namespace
