/*
 * Runs a bank of EQ bands with optional low and high cuts over an audio buffer, one block at a
 * time. setParameters only stores targets. Each process call ramps the smoothers toward them,
 * takes the value each ramp reaches at the block's last sample, and designs biquad coefficients
 * once for the block. Channels 0 and 1 then run through state kept between blocks, with the bands
 * in parallel and overlap-weighted. Further channels run the bands in series, starting from
 * silence each block. prepare sets the rate and ramp length, and reset clears filter memories and
 * coefficients.
 */
#include "EQEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "FrequencyLimit.h"
#include "SlopeCode.h"

namespace
{
using Coefficients = EQEngine::Coefficients;

constexpr double twoPi = 6.283185307179586;
// Given in single precision on purpose: the ramp is floor(rate * 0.019999999552965164) samples.
constexpr float rampSeconds = 0.02f;
// A band whose block gain is below 0.1 dB in magnitude gets unitySet and passes its input
// unchanged.
constexpr float unityGainBelowDb = 0.1f;
// A band below 0.5 dB neither receives nor causes overlap weighting.
constexpr float overlapGainFromDb = 0.5f;
// Cut sections use alpha = sin(w) / 1.414, which is Q ≈ 0.707 per section.
constexpr double cutQDivisor = 1.414;

// b0 = 1 and everything else 0, so y = x.
constexpr Coefficients unitySet { 1.0, 0.0, 0.0, 0.0, 0.0 };

// Cheaper than std::fpclassify and the same answer: false for zero, subnormals, infinities and NaN.
inline bool isNormalNumber (double value) noexcept
{
    const auto magnitude = std::abs (value);
    return magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max();
}

inline void zeroUnlessNormal (double& value) noexcept
{
    if (! isNormalNumber (value))
        value = 0.0;
}

// Direct Form I; the sum runs left to right in this exact order.
// Sections first to end - 1 of a bank in series, all with the same coefficient set.
template <typename Bank>
inline double runSections (const Coefficients& c, Bank& s, size_t first, size_t end, double x) noexcept
{
    for (size_t i = first; i < end; ++i)
    {
        // Each section feeds the next. With first == end the input comes back untouched, which is
        // how zero stages bypass a cut.
        const auto y = c.b0 * x + c.b1 * s.x1[i] + c.b2 * s.x2[i] - c.a1 * s.y1[i] - c.a2 * s.y2[i];
        s.x2[i] = s.x1[i];
        s.x1[i] = x;
        s.y2[i] = s.y1[i];
        s.y1[i] = y;
        x = y;
    }

    return x;
}

// Once per block: a section whose memories caught a NaN or an infinity starts again from
// silence, so a bad sample spoils the block it arrives in and no later one.
template <typename Bank>
void clearNonFiniteSections (Bank& s) noexcept
{
    for (size_t i = 0; i < s.x1.size(); ++i)
        if (! (std::isfinite (s.x1[i]) && std::isfinite (s.x2[i]) && std::isfinite (s.y1[i]) && std::isfinite (s.y2[i])))
            s.x1[i] = s.x2[i] = s.y1[i] = s.y2[i] = 0.0;
}

double angularFrequency (float frequencyHz, float sampleRate) noexcept
{
    // The frequency is clamped by FrequencyLimit before conversion to radians per sample; 1000 Hz
    // at 48000 Hz gives w = 2π/48 ≈ 0.131.
    return FrequencyLimit::apply ((double) frequencyHz, (double) sampleRate) * twoPi / (double) sampleRate;
}

Coefficients makeBell (float gainDb, float frequencyHz, float q, float sampleRate) noexcept
{
    // A = 10^(dB/40), so +6 dB gives A ≈ 1.41. Every term is divided by a0, so the returned set
    // assumes a0 = 1, in the order b0, b1, b2, a1, a2.
    const auto A = std::pow (10.0, (double) gainDb / 40.0);
    const auto w = angularFrequency (frequencyHz, sampleRate);
    const auto alpha = std::sin (w) / (2.0 * (double) q);
    const auto a0 = 1.0 + alpha / A;

    return { (1.0 + alpha * A) / a0,
             -2.0 * std::cos (w) / a0,
             (1.0 - alpha * A) / a0,
             -2.0 * std::cos (w) / a0,
             (1.0 - alpha / A) / a0 };
}

Coefficients makeShelf (bool isLowShelf, float gainDb, float frequencyHz, float q, float sampleRate) noexcept
{
    const auto A = std::pow (10.0, (double) gainDb / 40.0);
    const auto w = angularFrequency (frequencyHz, sampleRate);
    // This maps the band's q to a shelf Q: 0.1 gives 0.2, 10 gives 2.5, and the default 1.5 gives
    // about 0.525. Values outside 0.1 to 10 are clamped to the ends.
    const auto shelfQ = juce::jlimit (0.2, 2.5, ((double) q - 0.1) * 2.3 / 9.9 + 0.2);
    const auto beta = 2.0 * std::sqrt (A) * std::sin (w) / (2.0 * shelfQ);
    const auto cosW = std::cos (w);

    if (isLowShelf)
    {
        const auto a0 = (A + 1.0) + (A - 1.0) * cosW + beta;
        return { A * ((A + 1.0) - (A - 1.0) * cosW + beta) / a0,
                 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW) / a0,
                 A * ((A + 1.0) - (A - 1.0) * cosW - beta) / a0,
                 -2.0 * ((A - 1.0) + (A + 1.0) * cosW) / a0,
                 ((A + 1.0) + (A - 1.0) * cosW - beta) / a0 };
    }

    const auto a0 = (A + 1.0) - (A - 1.0) * cosW + beta;
    return { A * ((A + 1.0) + (A - 1.0) * cosW + beta) / a0,
             -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW) / a0,
             A * ((A + 1.0) + (A - 1.0) * cosW - beta) / a0,
             2.0 * ((A - 1.0) - (A + 1.0) * cosW) / a0,
             ((A + 1.0) - (A - 1.0) * cosW - beta) / a0 };
}
} // namespace

//==============================================================================
template <typename Fn>
void EQEngine::forEachSmoother (Fn&& fn) noexcept
{
    // Only gains, frequencies, Q values and cut frequencies ramp; cut slopes, enable flags and
    // shelf flags take effect at the next block.
    for (int i = 0; i < numBands; ++i)
    {
        fn (gainSmoothers[i], gain[i]);
        fn (freqSmoothers[i], freq[i]);
        fn (qSmoothers[i], q[i]);
    }

    fn (lowCutFreqSmoother, lowCutFreq);
    fn (highCutFreqSmoother, highCutFreq);
}

EQEngine::EQEngine()
    : gain { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      q { 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f },
      freq { 75.0f, 190.0f, 490.0f, 1200.0f, 2900.0f, 7000.0f },
      isShelf { false, false, false, false, false, false },
      lowCutEnabled (false),
      lowCutFreq (33.0f),
      lowCutQ (SlopeCode::codeForStages (SlopeCode::minStages)),
      highCutEnabled (false),
      highCutFreq (16000.0f),
      highCutQ (SlopeCode::codeForStages (SlopeCode::minStages)),
      sampleRate (44100.0f)
{
    // Filter memories and coefficients start cleared; the smoothers get their ramp length and
    // start values only in prepare.
    reset();
}

void EQEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;
    // The framework's reset (rate, seconds) does exactly this floor; going through the step count
    // also accepts a rate of 0 (no ramp) without the framework's assertion.
    rampLengthSamples = (int) std::floor ((double) rampSeconds * newSampleRate);

    forEachSmoother ([this] (Smoother& smoother, float value)
    {
        smoother.reset (rampLengthSamples);
        // Each smoother starts at its target, so there is no ramp from values left over from a
        // previous rate.
        smoother.setCurrentAndTargetValue (value);
    });
}

void EQEngine::reset() noexcept
{
    for (auto& bank : bandStates)
        bank = {};

    for (auto& cascade : lowCutStates)
        cascade = {};

    for (auto& cascade : highCutStates)
        cascade = {};

    for (auto& coeffs : bandCoeffs)
        coeffs = {};

    bandCoeffBank = {};
    bandIsUnity = {};

    lowCutCoeffs = {};
    highCutCoeffs = {};
    // Until updateParameters redesigns them, the cut coefficients are zero, but process always
    // designs before it runs any section.
    lowCutStages = 1;
    highCutStages = 1;
}

void EQEngine::setParameters (const float (&gains)[numBands], const float (&freqs)[numBands],
                              const float (&qs)[numBands], const bool (&shelves)[numBands],
                              bool newLowCutEnabled, float newLowCutFreq, float newLowCutQ,
                              bool newHighCutEnabled, float newHighCutFreq, float newHighCutQ) noexcept
{
    // Nothing is audible until the next process call, and smoothed values ramp to their new
    // targets there.
    std::copy (std::begin (gains), std::end (gains), gain);
    std::copy (std::begin (freqs), std::end (freqs), freq);
    std::copy (std::begin (qs), std::end (qs), q);
    std::copy (std::begin (shelves), std::end (shelves), isShelf);
    lowCutEnabled = newLowCutEnabled;
    lowCutFreq = newLowCutFreq;
    lowCutQ = newLowCutQ;
    highCutEnabled = newHighCutEnabled;
    highCutFreq = newHighCutFreq;
    highCutQ = newHighCutQ;
}

void EQEngine::snapSmoothers() noexcept
{
    // Moves every smoothed value straight to its target, with no ramp.
    forEachSmoother ([] (Smoother& smoother, float value) { smoother.setCurrentAndTargetValue (value); });
}

int EQEngine::getRampLengthSamples() const noexcept
{
    return rampLengthSamples;
}

//==============================================================================
void EQEngine::updateParameters (int numSamples) noexcept
{
    // Setting an unchanged target lets a ramp already under way continue.
    forEachSmoother ([] (Smoother& smoother, float value) { smoother.setTargetValue (value); });

    // The whole block uses the value the ramp reaches at its last sample.
    const auto blockValue = [numSamples] (Smoother& smoother)
    {
        // skip(n − 1) followed by getNextValue advances n steps per block, as per-sample use
        // would. With 959-step ramps and 512-sample blocks, a change settles during the second
        // block.
        smoother.skip (numSamples - 1);
        return smoother.getNextValue();
    };

    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        blockGains[i] = blockValue (gainSmoothers[i]);
        blockFreqs[i] = blockValue (freqSmoothers[i]);
        blockQs[i] = blockValue (qSmoothers[i]);
    }

    blockLowCutFreq = blockValue (lowCutFreqSmoother);
    blockHighCutFreq = blockValue (highCutFreqSmoother);

    // Designs must follow the block values computed above.
    designBands();
    designCut (lowCutEnabled, blockLowCutFreq, lowCutQ, false, lowCutCoeffs, lowCutStages);
    designCut (highCutEnabled, blockHighCutFreq, highCutQ, true, highCutCoeffs, highCutStages);
}

void EQEngine::designBands() noexcept
{
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        const auto g = blockGains[i];

        const bool unity = std::abs (g) < unityGainBelowDb;
        // Stored as a double flag that the stereo loop tests for each sample.
        bandIsUnity[i] = unity ? 1.0 : 0.0;

        if (unity)
            bandCoeffs[i] = unitySet;
        else if (i == 0 && isShelf[0])
            bandCoeffs[i] = makeShelf (true, g, blockFreqs[i], blockQs[i], sampleRate);
        else if (i == numBands - 1 && isShelf[numBands - 1])
            bandCoeffs[i] = makeShelf (false, g, blockFreqs[i], blockQs[i], sampleRate);
        else
            bandCoeffs[i] = makeBell (g, blockFreqs[i], blockQs[i], sampleRate);

        // The per-field bank is what the stereo loop reads.
        bandCoeffBank.b0[i] = bandCoeffs[i].b0;
        bandCoeffBank.b1[i] = bandCoeffs[i].b1;
        bandCoeffBank.b2[i] = bandCoeffs[i].b2;
        bandCoeffBank.a1[i] = bandCoeffs[i].a1;
        bandCoeffBank.a2[i] = bandCoeffs[i].a2;
    }
}

void EQEngine::designCut (bool enabled, float cornerHz, float slopeCode, bool isHighCut,
                          Coefficients& coeffs, int& stages) const noexcept
{
    // A disabled cut, or any early return below, leaves the cut bypassed with zero stages.
    coeffs = unitySet;
    stages = 0;

    if (! enabled)
        return;

    // Everything the rate can carry lies below such a corner, so there is nothing to cut.
    if (isHighCut && (double) cornerHz >= FrequencyLimit::highestHz ((double) sampleRate))
        return;

    const auto w = angularFrequency (cornerHz, sampleRate);
    const auto c = std::cos (w);
    const auto alpha = std::sin (w) / cutQDivisor;
    const auto a0 = 1.0 + alpha;

    // The high cut uses a low-pass numerator and the low cut a high-pass one; both share the same
    // denominator.
    const Coefficients numerators = isHighCut
        ? Coefficients { (1.0 - c) * 0.5, 1.0 - c, (1.0 - c) * 0.5, -2.0 * c, 1.0 - alpha }
        : Coefficients { (1.0 + c) * 0.5, -(1.0 + c), (1.0 + c) * 0.5, -2.0 * c, 1.0 - alpha };

    const auto finite = [] (double v) { return std::isfinite (v); };

    // A degenerate design keeps the bypass set here instead of putting non-finite values into the
    // filter.
    if (! finite (a0) || std::abs (a0) < 1.0e-15
        || ! finite (numerators.b0) || ! finite (numerators.b1) || ! finite (numerators.b2)
        || ! finite (numerators.a1) || ! finite (numerators.a2))
        return;

    coeffs = { numerators.b0 / a0, numerators.b1 / a0, numerators.b2 / a0, numerators.a1 / a0, numerators.a2 / a0 };
    // The cascade length comes from the slope code; every stage shares these coefficients.
    stages = SlopeCode::stagesForCode (slopeCode);
}

// Bands that are both active and less than an octave apart weaken each other's contribution. Two
// bands at 1000 and 1414 Hz are half an octave apart, so each weight becomes 0.7 + 0.3 × 0.5 =
// 0.85. Bands at the same frequency get 0.7, and bands an octave or more apart keep 1.
std::array<double, EQEngine::numBands> EQEngine::computeOverlapWeights (const std::array<float, numBands>& gainsDb,
                                                                        const std::array<float, numBands>& freqsHz) noexcept
{
    std::array<double, numBands> weights {};

    for (size_t j = 0; j < (size_t) numBands; ++j)
    {
        weights[j] = 1.0;

        if (std::abs (gainsDb[j]) < overlapGainFromDb)
            continue;

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            if (k == j || std::abs (gainsDb[k]) < overlapGainFromDb)
                continue;

            auto ratio = freqsHz[k] / freqsHz[j];

            if (ratio < 1.0f)
                ratio = 1.0f / ratio;

            const auto octaves = std::log2 (ratio);

            if (octaves < 1.0f)
                weights[j] = std::min (weights[j], 0.7 + 0.3 * (double) octaves);
        }
    }

    return weights;
}

//==============================================================================
void EQEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Denormal results are flushed to zero for the rest of this call.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // An empty buffer returns before the smoothers advance, so the ramps do not move.
    if (numSamples <= 0 || numChannels <= 0)
        return;

    updateParameters (numSamples);
    const auto weights = computeOverlapWeights (blockGains, blockFreqs);

    // Only channel 0 scrubs subnormal and non-finite values from the band memories for each
    // sample; channel 1 skips that step.
    processStereoChannel<true> (buffer.getWritePointer (0), numSamples, 0, weights);

    if (numChannels > 1)
        processStereoChannel<false> (buffer.getWritePointer (1), numSamples, 1, weights);

    for (int channel = 2; channel < numChannels; ++channel)
        processSerialChannel (buffer.getWritePointer (channel), numSamples);
}

template <bool cleanUpBandMemories>
void EQEngine::processStereoChannel (float* samples, int numSamples, int channel,
                                     const std::array<double, numBands>& weights) noexcept
{
    auto& bands = bandStates[channel];
    auto& lowCut = lowCutStates[channel];
    auto& highCut = highCutStates[channel];
    const auto& c = bandCoeffBank;
    // A disabled cut runs zero stages even if a stage count remains from earlier.
    const auto lowStages = (size_t) (lowCutEnabled ? lowCutStages : 0);
    const auto highStages = (size_t) (highCutEnabled ? highCutStages : 0);

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = (double) samples[i];

        if constexpr (cleanUpBandMemories)
        {
            for (size_t k = 0; k < (size_t) numBands; ++k)
            {
                zeroUnlessNormal (bands.x1[k]);
                zeroUnlessNormal (bands.x2[k]);
                zeroUnlessNormal (bands.y1[k]);
                zeroUnlessNormal (bands.y2[k]);
            }

            zeroUnlessNormal (x);
        }

        // The low cut runs in series ahead of the bands, and every band sees its output.
        const auto s = runSections (lowCutCoeffs, lowCut, 0, lowStages, x);

        // The six sections are independent; only the mix below has to keep the band order.
        std::array<double, numBands> weightedDifference;

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            const auto filtered = c.b0[k] * s + c.b1[k] * bands.x1[k] + c.b2[k] * bands.x2[k] - c.a1[k] * bands.y1[k] - c.a2[k] * bands.y2[k];
            // A unity band outputs s exactly but still updates its memories, so it has history
            // ready when it becomes active again.
            const auto y = bandIsUnity[k] != 0.0 ? s : filtered;
            bands.x2[k] = bands.x1[k];
            bands.x1[k] = s;
            bands.y2[k] = bands.y1[k];
            bands.y1[k] = y;
            // out = s + Σ w_k (y_k − s). With a single active band of weight 1, out is that band's
            // output exactly, because unity bands add nothing.
            weightedDifference[k] = weights[k] * (y - s);
        }

        auto out = s;

        for (const auto d : weightedDifference)
            out += d;

        // The high cut filters the mix as rounded to float, not the double result.
        samples[i] = (float) runSections (highCutCoeffs, highCut, 0, highStages, (double) (float) out);
    }

    // This runs once, after the block is done, so values caught mid-block are cleared before the
    // next block.
    clearNonFiniteSections (lowCut);
    clearNonFiniteSections (bands);
    clearNonFiniteSections (highCut);
}

// Extra channels get no overlap weights. They run every band in series through bandCoeffs, where
// unity bands pass the signal through, and each block starts with zeroed local memories.
void EQEngine::processSerialChannel (float* samples, int numSamples) const noexcept
{
    // These channels keep no memory in the object: every block starts from silence.
    SectionBank lowCut, bands, highCut;
    const auto lowStages = (size_t) (lowCutEnabled ? lowCutStages : 0);
    const auto highStages = (size_t) (highCutEnabled ? highCutStages : 0);

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = runSections (lowCutCoeffs, lowCut, 0, lowStages, (double) samples[i]);

        for (size_t k = 0; k < (size_t) numBands; ++k)
            x = runSections (bandCoeffs[k], bands, k, k + 1, x);

        samples[i] = (float) runSections (highCutCoeffs, highCut, 0, highStages, (double) (float) x);
    }
}
