/*
 * Compares EQEngine processing a stereo 512-sample block at its heaviest settings against eighteen
 * hand-written double-precision peaking sections per channel. It also times one display curve from
 * EQResponseMeter. Both block benchmarks restore the same seeded noise every iteration and report
 * time per stereo sample and a multiple of real time.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "Ratio.h"
#include "engine/EQEngine.h"
#include "engine/EQResponseMeter.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Sets the reference's section count per channel: three groups of six, 18 sections in all.
constexpr int numCutStages = 6;

// The seed is fixed, giving uniform noise in [-1, 1) that is identical on every run.
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (2, blockSize);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            input.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);

    return input;
}

void addCounters (benchmark::State& state)
{
    // With the rate flag, blockSize × iterations is divided by elapsed seconds to give samples per
    // second; the invert flag turns that into time per stereo sample.
    state.counters["ns/stereo sample"] = benchmark::Counter ((double) blockSize,
                                                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Each iteration covers 512 / 48000 ≈ 10.67 ms of audio, so processing it in 0.1 ms reports
    // about 107 times real time.
    state.counters["xRealtime"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Six active bands and both cuts at six stages: the engine's heaviest path.
void BM_EngineProcess (benchmark::State& state)
{
    EQEngine engine;
    // The gains hold six entries, so the loop below relies on EQEngine::numBands being at most
    // six. Band frequencies keep the engine's own values.
    const float gains[] = { 4.0f, -3.0f, 6.0f, -6.0f, 2.0f, 5.0f };

    for (int band = 0; band < EQEngine::numBands; ++band)
    {
        engine.gain[band] = gains[band];
        engine.q[band] = 1.2f;
    }

    engine.lowCutEnabled = engine.highCutEnabled = true;
    engine.lowCutFreq = 40.0f;
    engine.highCutFreq = 15000.0f;
    engine.lowCutQ = engine.highCutQ = 10.0f;
    engine.prepare (sampleRate);
    // Reset after prepare, so the filter history starts from zero before the first timed block.
    engine.reset();

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    addCounters (state);
}

// The yardstick: the same number of second-order sections per channel (six low-cut, six band,
// six high-cut), in series, Direct Form I in double precision, nothing else.
struct ReferenceSection
{
    // Coefficients are already divided by a0, so a0 is not stored and the difference equation
    // needs no division.
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

ReferenceSection peakSection (double f0, double gainDb, double q)
{
    // A is 10^(gain/40), so the 3 dB used below gives about 1.189, and w is the centre frequency
    // in radians per sample.
    const auto A = std::pow (10.0, gainDb / 40.0), w = 2.0 * juce::MathConstants<double>::pi * f0 / sampleRate;
    const auto alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha / A;
    return { (1.0 + alpha * A) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * A) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha / A) / a0 };
}

void BM_ReferenceBiquads (benchmark::State& state)
{
    std::array<std::array<ReferenceSection, 3 * numCutStages>, 2> channels {};
    const double freqs[] = { 75, 190, 490, 1200, 2900, 7000 };

    for (auto& sections : channels)
        for (size_t i = 0; i < sections.size(); ++i)
            sections[i] = peakSection (freqs[i % 6], 3.0, 1.2);

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);

        for (int c = 0; c < 2; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            auto& sections = channels[(size_t) c];

            for (int i = 0; i < blockSize; ++i)
            {
                // Each sample is carried through all 18 sections in double precision and rounded
                // back to float only once at the end.
                auto x = (double) samples[i];

                for (auto& s : sections)
                {
                    // Direct Form I: the two past inputs and outputs of each section persist
                    // across iterations, just as the engine's state does.
                    const auto y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
                    s.x2 = s.x1;
                    s.x1 = x;
                    s.y2 = s.y1;
                    s.y1 = y;
                    x = y;
                }

                samples[i] = (float) x;
            }
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    addCounters (state);
}

// One curve for the display: 37888 samples through a meter engine plus a 32768-point transform.
void BM_ResponseMeterCurve (benchmark::State& state)
{
    EQResponseMeter meter;
    meter.prepare (sampleRate);
    const float gains[] { 4, -3, 6, -6, 2, 5 }, freqs[] { 75, 190, 490, 1200, 2900, 7000 }, qs[] { 1, 1, 1, 1, 1, 1 };
    const bool shelves[] { true, false, false, false, false, true };
    // Set once before the loop, so every iteration measures the same curve from identical
    // parameters.
    meter.setParameters (gains, freqs, qs, shelves, true, 40.0f, 10.0f, true, 15000.0f, 10.0f);

    for (auto _ : state)
        benchmark::DoNotOptimize (meter.getMagnitudeResponse (20.0f, 20000.0f));
}
} // namespace

BENCHMARK (BM_EngineProcess);
BENCHMARK (BM_ReferenceBiquads);
BENCHMARK (BM_ResponseMeterCurve)->Unit (benchmark::kMillisecond);

// Pairs the engine with the reference biquads in the ratio table printed by the bench main.
QUORREL_BENCH_RATIO ("engine, 6 bands + 2x6 cut stages / 18 plain biquads", "BM_EngineProcess", "BM_ReferenceBiquads");
