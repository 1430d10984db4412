/*
 * Runs the processor under six extreme settings at eleven sample rates and three tone positions.
 * Each run feeds 64 blocks of seeded uniform noise and checks that the output stays finite and no
 * louder than 60 dB above the input's peak. applyExtreme writes the settings through
 * ParameterAccess and the processor's public band fields before updateEQFromParameters and
 * prepareToPlay, so the engine starts at them. Each run also builds an EQResponseMeter from the
 * engine's settings and checks that its 400-point curve is finite. At tone 0.5, from 44.1 kHz to
 * 192 kHz, a hash of every output sample must equal a stored table entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/EQResponseMeter.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

namespace
{
// Hosts run sessions at every one of these rates; the parameter ranges stop at 20 kHz whatever
// the rate, so below 44.1 kHz the top of a range lies at or past half the rate.
constexpr double rates[] { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000, 384000, 768000 };
// Index of 44.1 kHz in `rates`; the static_assert below stops it from drifting if a rate is added
// or removed.
constexpr size_t first44kRate = 5;
static_assert (rates[first44kRate] == 44100.0);
// The two ends of the tone parameter and its middle; only 0.5 is compared against the stored
// hashes.
constexpr float tones[] { 0.0f, 0.5f, 1.0f };
constexpr int blockSize = 512;
constexpr int numBlocks = 64;
constexpr float noiseRms = 0.1f;   // -20 dBFS
// Uniform noise on [-a, a] has an RMS of a / sqrt(3), so a = 0.1 * 1.732 ≈ 0.173 gives the RMS
// above.
const float noiseAmplitude = noiseRms * std::sqrt (3.0f);   // uniform noise of that RMS

// One row of extreme settings, applied by applyExtreme: bandsAtTop pushes every band to 20 kHz and
// +30 dB with bandQ as its Q, shelves sets both shelf flags, and cutsAtTop enables both cuts at
// their top corner frequencies.
struct Extreme
{
    const char* name;
    bool bandsAtTop;
    float bandQ;
    bool shelves;
    bool cutsAtTop;
};

const Extreme extremes[] {
    { "six bands at 20 kHz +30 dB, lowest Q", true, 0.03f, false, false },
    { "six bands at 20 kHz +30 dB, highest Q", true, 20.0f, false, false },
    { "shelves on, lowest Q", true, 0.03f, true, false },
    { "shelves on, highest Q", true, 20.0f, true, false },
    { "both cuts at their top corner, six stages", false, 0.707f, false, true },
    { "everything at once", true, 20.0f, true, true },
};

// FNV-1a over the output's bits, both channels, every block.
struct OutputHash
{
    uint64_t value = 14695981039346656037ull;

    // Folds in the sample's four bytes, so the hash follows the exact bit pattern: +0 and -0, or
    // two NaN payloads, hash differently.
    void add (float sample)
    {
        uint32_t bits;
        // Copying through memcpy reads the float's bits as an integer without breaking strict
        // aliasing.
        std::memcpy (&bits, &sample, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
        {
            // Bytes are taken low byte first by shifting, so the hash does not depend on the
            // machine's byte order.
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

// The output at tone 0.5 from 44.1 kHz up, as the build before any design was limited against
// the rate produced it: rows follow `extremes`, columns 44.1, 48, 96 and 192 kHz.
constexpr uint64_t unchangedOutput[std::size (extremes)][4] {
    { 0x3d69c0be5816bad6ull, 0x82e902faca134b56ull, 0x28ae646a73cea819ull, 0x527ba937cb6f56b0ull },
    { 0x907915254c4a5d9dull, 0xe2e823c8eb81bcc0ull, 0x7fdd0c91eed9dd99ull, 0x3e97d85e529a0eedull },
    { 0xa881e33af6d51e2dull, 0x360922e3f3e56311ull, 0x8f3f9d038adaf2bbull, 0xc20f4434d10d6645ull },
    { 0x9a5f68ddb0cfd711ull, 0x33e9f9e1ec3406a3ull, 0xb53dd2edd1489f1ull, 0xab88a78037c71605ull },
    { 0x55bffda5caaf8349ull, 0x7d7f2b180b51f239ull, 0x5e4ba3b0855a0fb2ull, 0xfc71523f34522818ull },
    { 0xe558fccf28238538ull, 0xada9e57f86bc2476ull, 0x982dd4b06b523b0eull, 0xde914c8e6e327893ull },
};

// Writes only what the row asks for, leaving every other parameter at its default. bandQ is
// indexed by band number here, and its first and last entries are set separately when the cuts are
// on.
void applyExtreme (QUORRELAudioProcessor& processor, const Extreme& extreme, float tone)
{
    const auto write = [&processor] (const juce::String& id, float value) { ParameterAccess::write (processor.apvts, id, value); };

    if (extreme.bandsAtTop)
    {
        for (int band = 1; band <= EQEngine::numBands; ++band)
        {
            write (ParamIDs::bandGain (band), 30.0f);
            write (ParamIDs::bandFreq (band), 20000.0f);
            processor.bandQ[(size_t) band] = extreme.bandQ;
        }
    }

    // Written for every row, so rows without shelves set both flags to false explicitly.
    processor.band1IsShelf = extreme.shelves;
    processor.band6IsShelf = extreme.shelves;

    if (extreme.cutsAtTop)
    {
        write (ParamIDs::lowCutEnabled, 1.0f);
        write (ParamIDs::lowCutFreq, 500.0f);
        write (ParamIDs::highCutEnabled, 1.0f);
        write (ParamIDs::highCutFreq, 20000.0f);
        processor.bandQ.front() = 10.0f;   // six stages
        processor.bandQ.back() = 10.0f;
    }

    write (ParamIDs::tone, tone);
}

// Builds a fresh meter at the run's rate from the engine's current settings and returns its
// magnitude response between 20 Hz and 20 kHz as (frequency, value) pairs.
std::vector<std::pair<float, float>> displayCurve (const EQEngine& settings, double rate)
{
    EQResponseMeter meter;
    meter.prepare (rate);
    meter.setParameters (settings.gain, settings.freq, settings.q, settings.isShelf,
                         settings.lowCutEnabled, settings.lowCutFreq, settings.lowCutQ,
                         settings.highCutEnabled, settings.highCutFreq, settings.highCutQ);
    return meter.getMagnitudeResponse (20.0f, 20000.0f);
}

TEST (ProcessorExtremeSettings, StayFiniteAndBoundedAtEveryRateAndUnchangedFromFortyFourKilohertzUp)
{
    for (size_t e = 0; e < std::size (extremes); ++e)
    {
        for (size_t r = 0; r < std::size (rates); ++r)
        {
            for (const auto tone : tones)
            {
                const auto rate = rates[r];
                SCOPED_TRACE (::testing::Message() << extremes[e].name << ", " << rate << " Hz, tone " << tone);

                // A new processor for each combination, so no filter state or smoothing carries
                // over from the previous run.
                QUORRELAudioProcessor processor;
                applyExtreme (processor, extremes[e], tone);
                processor.updateEQFromParameters();   // so the engine starts at the settings, without a glide
                // Prepared after the update, so preparation starts from the extreme settings.
                processor.prepareToPlay (rate, blockSize);

                // A fixed seed makes the noise, and therefore the hash, the same on every run.
                juce::Random random (17);
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                OutputHash hash;
                float inputPeak = 0.0f, loudest = 0.0f;
                bool finite = true;

                for (int block = 0; block < numBlocks; ++block)
                {
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        for (int i = 0; i < blockSize; ++i)
                        {
                            // nextFloat lies in [0, 1), so this maps it onto [-noiseAmplitude,
                            // noiseAmplitude).
                            buffer.setSample (channel, i, noiseAmplitude * (2.0f * random.nextFloat() - 1.0f));
                            inputPeak = std::max (inputPeak, std::abs (buffer.getSample (channel, i)));
                        }
                    }

                    processor.processBlock (buffer, midi);

                    for (int channel = 0; channel < 2; ++channel)
                    {
                        for (int i = 0; i < blockSize; ++i)
                        {
                            const auto y = buffer.getSample (channel, i);
                            // Latches false once any sample is NaN or infinite, so a single bad
                            // sample fails the run.
                            finite = finite && std::isfinite (y);
                            loudest = std::max (loudest, std::abs (y));
                            hash.add (y);
                        }
                    }
                }

                EXPECT_TRUE (finite);
                EXPECT_LE (loudest, 1000.0f * inputPeak);   // 60 dB above the input's peak

                const auto curve = displayCurve (processor.eq, rate);
                ASSERT_EQ (curve.size(), 400u);
                EXPECT_TRUE (std::all_of (curve.begin(), curve.end(), [] (auto point)
                                          { return std::isfinite (point.first) && std::isfinite (point.second); }));

                // Restricts the hash check to tone 0.5 and to the table's four columns: r = 8 (192
                // kHz) maps to column 3, while r = 9 (384 kHz) gives 4 and is skipped.
                if (r >= first44kRate && r - first44kRate < std::size (unchangedOutput[e]) && tone == 0.5f)
                {
                    // The new hash is printed in hex so it can be compared with the table.
                    EXPECT_EQ (hash.value, unchangedOutput[e][r - first44kRate]) << "0x" << std::hex << hash.value;
                }
            }
        }
    }
}
} // namespace
