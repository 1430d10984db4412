/*
 * Builds damaged state blobs from one valid save and feeds each to setStateInformation, then runs
 * a block of noise and asserts every output sample is finite. StateFuzzer chooses one of five
 * kinds of damage per call from a fixed-seed generator, so the 4000 blobs repeat from run to run.
 * One processor is kept for every round, so each restore lands on whatever the earlier rounds
 * left, and a bad blob's effect carries into the next round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"
#include "support/StateEnvelope.h"

namespace
{
// Blobs a host could hand over after disk damage or from a foreign tool: random bytes, the
// envelope around random text, and a valid state with bytes flipped, cut or numbers swapped.
class StateFuzzer
{
public:
    explicit StateFuzzer (const juce::MemoryBlock& validBlob) : valid (validBlob) {}

    juce::MemoryBlock next()
    {
        // nextInt (5) gives 0 to 4, so the default branch is the fifth kind.
        switch (random.nextInt (5))
        {
            case 0:  return randomBytes();
            case 1:  return flippedBytes();
            case 2:  return truncated();
            case 3:  return stateEnvelopeAround (randomText());
            default: return withNumbersReplaced();
        }
    }

private:
    juce::MemoryBlock randomBytes()
    {
        // The length is between 0 and 599 bytes.
        juce::MemoryBlock blob ((size_t) random.nextInt (600));
        random.fillBitsRandomly (blob.getData(), blob.getSize());

        // The first four bytes of the valid blob are written over the noise, and only when the
        // blob has at least eight bytes.
        if (random.nextBool() && blob.getSize() >= 8)
            blob.copyFrom (valid.getData(), 0, 4);   // the right magic over noise

        return blob;
    }

    juce::MemoryBlock flippedBytes()
    {
        juce::MemoryBlock blob (valid);
        auto* bytes = static_cast<uint8_t*> (blob.getData());

        // The loop runs between 1 and 12 times, each time overwriting one randomly chosen byte;
        // the new value may equal the old one.
        for (int i = random.nextInt (12); i >= 0; --i)
            bytes[random.nextInt ((int) blob.getSize())] = (uint8_t) random.nextInt (256);

        return blob;
    }

    juce::MemoryBlock truncated()
    {
        // The kept length is drawn from [0, size - 1], so the blob is never whole.
        return juce::MemoryBlock (valid.getData(), (size_t) random.nextInt ((int) valid.getSize()));
    }

    juce::String randomText()
    {
        // Fragments of markup and number spellings are joined at random, so the text is mostly not
        // well formed.
        static const char* const pieces[] { "<Parameters", "<parameters", " bandQ3=\"", " band1IsShelf=\"", "<PARAM id=\"",
                                            "band2_freq", "q_global", "\" value=\"", "nan", "-1e30", "0", "\"/>", "</Parameters>",
                                            ">", "<", "&", "inf", "1e400", "-", "7", " ", "\"" };
        juce::String text;

        // Between 1 and 40 pieces are joined.
        for (int i = random.nextInt (40); i >= 0; --i)
            text << pieces[random.nextInt ((int) std::size (pieces))];

        return text;
    }

    juce::MemoryBlock withNumbersReplaced()
    {
        static const char* const numbers[] { "nan", "inf", "-inf", "0", "-0", "1e39", "-1e39", "1e-45", "-5", "100000", "abc", "" };
        // This relies on the valid blob parsing, because the result is dereferenced without a
        // check.
        auto xml = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize());

        // Each root attribute is replaced with a chance of one in three; the same applies to each
        // child's value below.
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            if (random.nextInt (3) == 0)
                xml->setAttribute (xml->getAttributeName (i), numbers[random.nextInt ((int) std::size (numbers))]);

        for (auto* param : xml->getChildIterator())
            if (random.nextInt (3) == 0)
                param->setAttribute ("value", numbers[random.nextInt ((int) std::size (numbers))]);

        juce::MemoryBlock blob;
        // Writing the edited tree back with copyXmlToBinary gives it the usual binary wrapping, so
        // only the numbers are damaged.
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return blob;
    }

    juce::MemoryBlock valid;
    juce::Random random { 20261214 };
};

TEST (StateFuzz, DamagedBlobsNeverCrashAndEveryLaterBlockIsFinite)
{
    QUORRELAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    // Selecting a program before the save is taken means the valid blob, and every mutation of it,
    // starts from that program's settings.
    processor.setCurrentProgram (5);   // both cuts on, so their codes are exercised too

    juce::MemoryBlock valid;
    processor.getStateInformation (valid);
    StateFuzzer fuzzer (valid);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random noise (7);

    for (int round = 0; round < 4000; ++round)
    {
        const auto blob = fuzzer.next();
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        // Fresh noise in [-0.5, 0.5) is written each round because processBlock works in place on
        // the buffer.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, noise.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);

        // ASSERT stops at the first non-finite sample and reports its round, channel and index.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)))
                    << "round " << round << " channel " << channel << " sample " << i;
    }
}
} // namespace
