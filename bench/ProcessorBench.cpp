/*
 * Measures what the plugin's processBlock costs against the EQ engine alone and against the same
 * stages called by hand, at default settings and with every band and both cuts active. Each runner
 * builds its own object and applies busy settings or leaves the defaults. It then prepares the
 * object and processes a restored copy of one noise block per iteration. The four ratios set the
 * processor against each of the other two forms.
 */
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include "processor/ParamIDs.h"
#include "processor/ParameterAccess.h"
#include "processor/PluginProcessor.h"

namespace
{
// On a shared machine, interleave the repetitions so both sides of a ratio see the same load:
//   QuorrelBench --benchmark_filter='Processor|Engine(Defaults|Busy)|Chain'
//                --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
constexpr double sampleRate = 48000.0;
// All three runners and setCounters share this block length, so the per-sample counters divide by
// the size that was actually processed.
constexpr int blockSize = 512;

// Both kernels start every iteration from the same stereo noise block, so the copy is common
// to both and the output stage cannot run the level away.
juce::AudioBuffer<float> makeNoise()
{
    // Uses seed 1 with amplitude in [-0.5, 0.5), half the range of the other benchmark files, so
    // the output stage is fed a moderate level.
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (1);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (channel, i, random.nextFloat() - 0.5f);

    return noise;
}

// Each table has six entries: the processor indexes them by band - 1 for bands 1 to numBands, and
// the engine indexes them from 0.
constexpr float busyGains[] { 4.0f, -3.0f, 2.5f, -6.0f, 3.0f, 5.0f };
constexpr float busyFreqs[] { 80.0f, 200.0f, 500.0f, 1200.0f, 3000.0f, 8000.0f };
constexpr float busyQs[] { 0.7f, 1.2f, 2.0f, 0.9f, 1.5f, 0.8f };
constexpr float busyCutCode = 6.04f;   // 48 dB/oct

// runProcessor calls this before prepareToPlay, so every value is already in place when the
// processor prepares.
void makeProcessorBusy (QUORRELAudioProcessor& processor)
{
    auto& apvts = processor.apvts;

    for (int band = 1; band <= EQEngine::numBands; ++band)
    {
        ParameterAccess::write (apvts, ParamIDs::bandGain (band), busyGains[band - 1]);
        ParameterAccess::write (apvts, ParamIDs::bandFreq (band), busyFreqs[band - 1]);
        // bandQ is not a parameter: band Qs are stored directly at indices 1 to numBands.
        processor.bandQ[(size_t) band] = busyQs[band - 1];
    }

    ParameterAccess::write (apvts, ParamIDs::lowCutEnabled, 1.0f);
    ParameterAccess::write (apvts, ParamIDs::lowCutFreq, 40.0f);
    ParameterAccess::write (apvts, ParamIDs::highCutEnabled, 1.0f);
    ParameterAccess::write (apvts, ParamIDs::highCutFreq, 15000.0f);
    ParameterAccess::write (apvts, ParamIDs::tone, 0.8f);
    // The first and last bandQ entries take the cut code, the slots on either side of the band
    // range.
    processor.bandQ.front() = busyCutCode;
    processor.bandQ.back() = busyCutCode;
}

// The same settings as makeProcessorBusy, written straight onto engine fields; unlike EngineBench,
// band frequencies are set here too.
void makeEngineBusy (EQEngine& engine)
{
    for (int i = 0; i < EQEngine::numBands; ++i)
    {
        engine.gain[i] = busyGains[i];
        engine.freq[i] = busyFreqs[i];
        engine.q[i] = busyQs[i];
    }

    engine.lowCutEnabled = true;
    engine.lowCutFreq = 40.0f;
    engine.lowCutQ = busyCutCode;
    engine.highCutEnabled = true;
    engine.highCutFreq = 15000.0f;
    engine.highCutQ = busyCutCode;
}

void setCounters (benchmark::State& state)
{
    // Reports items per second, counting each stereo sample as one item (iterations × 512).
    state.SetItemsProcessed (state.iterations() * blockSize);   // stereo samples
    state.counters["ns/stereo sample"] = benchmark::Counter ((double) blockSize,
                                                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // One block is 512 / 48000 s of audio, so this counter reads as how many times faster than
    // real time the block runs.
    state.counters["xRealtime"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void runProcessor (benchmark::State& state, bool busy)
{
    QUORRELAudioProcessor processor;

    if (busy)
        makeProcessorBusy (processor);

    processor.prepareToPlay (sampleRate, blockSize);
    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // An empty MIDI buffer is passed to processBlock, whose signature requires one.
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        benchmark::ClobberMemory();
    }

    setCounters (state);
}

void runEngine (benchmark::State& state, bool busy)
{
    EQEngine engine;

    if (busy)
        makeEngineBusy (engine);

    engine.prepare (sampleRate);
    // Reset after prepare, as in EngineBench, so every runner starts from cleared filter state.
    engine.reset();
    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        benchmark::ClobberMemory();
    }

    setCounters (state);
}

// The same stages driven by hand (engine, gain, tilt, both analysers on a channel average): what
// processBlock costs beyond them is the processor's own overhead.
void runChain (benchmark::State& state, bool busy)
{
    EQEngine engine;
    TiltFilter tilt;
    SpectrumAnalyser inputAnalyser, outputAnalyser;

    if (busy)
        makeEngineBusy (engine);

    engine.prepare (sampleRate);
    engine.reset();
    tilt.prepare (sampleRate);
    inputAnalyser.prepare (sampleRate);
    outputAnalyser.prepare (sampleRate);
    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Allocated once outside the timed loop; each push overwrites it with the mean of the two
    // channels.
    std::vector<float> average ((size_t) blockSize);

    const auto pushAverage = [&] (SpectrumAnalyser& analyser)
    {
        // Sum then halve: left 0.4 and right -0.2 give 0.1.
        juce::FloatVectorOperations::add (average.data(), buffer.getReadPointer (0), buffer.getReadPointer (1), blockSize);
        juce::FloatVectorOperations::multiply (average.data(), 0.5f, blockSize);
        analyser.pushSamples (average.data(), blockSize);
    };

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        // The input analyser sees the block before the engine; the output analyser sees it after
        // the gain and tilt.
        pushAverage (inputAnalyser);
        engine.process (buffer);
        buffer.applyGain (QUORRELAudioProcessor::outputGain);
        // 0.8 matches the tone that makeProcessorBusy writes; 0.5 is used for the defaults case.
        tilt.setTilt (busy ? 0.8f : 0.5f);
        tilt.process (buffer);
        pushAverage (outputAnalyser);
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        benchmark::ClobberMemory();
    }

    setCounters (state);
}

// Each wrapper fixes one runner and one busy flag, so the registered names below can be paired in
// the ratios.
void BM_ProcessorDefaults (benchmark::State& state) { runProcessor (state, false); }
void BM_ChainDefaults (benchmark::State& state)     { runChain (state, false); }
void BM_ChainBusy (benchmark::State& state)         { runChain (state, true); }
void BM_EngineDefaults (benchmark::State& state)    { runEngine (state, false); }
void BM_ProcessorBusy (benchmark::State& state)     { runProcessor (state, true); }
void BM_EngineBusy (benchmark::State& state)        { runEngine (state, true); }
} // namespace

BENCHMARK (BM_ProcessorDefaults);
BENCHMARK (BM_EngineDefaults);
BENCHMARK (BM_ProcessorBusy);
BENCHMARK (BM_EngineBusy);
BENCHMARK (BM_ChainDefaults);
BENCHMARK (BM_ChainBusy);

// Ratios against the engine include analysers, gain and tilt as well as overhead; ratios against
// the chain leave only what processBlock adds.
QUORREL_BENCH_RATIO ("processBlock / engine alone, defaults", "BM_ProcessorDefaults", "BM_EngineDefaults");
QUORREL_BENCH_RATIO ("processBlock / engine alone, all active", "BM_ProcessorBusy", "BM_EngineBusy");
QUORREL_BENCH_RATIO ("processBlock / same stages by hand, defaults", "BM_ProcessorDefaults", "BM_ChainDefaults");
QUORREL_BENCH_RATIO ("processBlock / same stages by hand, all active", "BM_ProcessorBusy", "BM_ChainBusy");
