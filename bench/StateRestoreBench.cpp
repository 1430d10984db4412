#include "Ratio.h"

#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"
#include "support/StateEnvelope.h"
#include "support/StateFillers.h"
#include "support/StateShapes.h"

namespace
{
// Each filler is judged against plain letters of the same size in the same place, which the
// restore reads and applies in full: a filler the reader rescans shows as a ratio that grows with
// the size; one it reads once, as a ratio that stays put.
//   QuorrelBench --benchmark_filter=StateRestore --benchmark_repetitions=5
//                --benchmark_enable_random_interleaving=true
constexpr StateFiller letters { "Letters", "", "t", false };
constexpr int fillerBytes[] { 16 << 10, 64 << 10 };

juce::String defaultStateText()
{
    QUORRELAudioProcessor source;
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    return textInStateEnvelope (saved);
}

juce::MemoryBlock stateWith (const StateFiller& filler, int bytes)
{
    return stateEnvelopeAround (withFillerInsideTheRoot (defaultStateText(), filler, bytes));
}

juce::MemoryBlock stateWith (const StateShape& shape, int bytes)
{
    return stateEnvelopeAround (withShape (defaultStateText(), shape, bytes / shape.bytesPerPiece));
}

template <typename Filling>
void restore (benchmark::State& state, const Filling& filling)
{
    const auto blob = stateWith (filling, (int) state.range (0));
    QUORRELAudioProcessor target;

    for (auto _ : state)
        target.setStateInformation (blob.getData(), (int) blob.getSize());
}

std::string benchmarkName (const StateFiller& filler) { return "BM_StateRestore" + std::string (filler.name); }

void registerRestore (const StateFiller& filler)
{
    auto* benchmark = benchmark::RegisterBenchmark (benchmarkName (filler).c_str(), restore<StateFiller>, filler)->Unit (benchmark::kMicrosecond);

    for (const auto bytes : fillerBytes)
        benchmark->Arg (bytes);
}

// Shapes that cost the framework's trees or the saves after a restore more than their text, or
// the most the limits let through, at sizes where a restore's own fixed cost fades: a restore is
// judged against plain letters between tags, as the fillers are; a save after it, which writes
// back what the restore kept, against a save after letters in one value, which the tree keeps.
constexpr int shapeBytes[] { 64 << 10, 192 << 10 };

void saveAfterRestore (benchmark::State& state, const StateShape& shape)
{
    const auto blob = stateWith (shape, (int) state.range (0));
    QUORRELAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    juce::MemoryBlock saved;

    for (auto _ : state)
        target.getStateInformation (saved);
}

std::string shapeBenchmarkName (const std::string& kernel, const StateShape& shape) { return "BM_StateShape" + kernel + shape.name; }

template <typename Kernel>
void registerShape (const std::string& kernel, Kernel run, const StateShape& shape)
{
    auto* benchmark = benchmark::RegisterBenchmark (shapeBenchmarkName (kernel, shape).c_str(), run, shape)->Unit (benchmark::kMicrosecond);

    for (const auto bytes : shapeBytes)
        benchmark->Arg (bytes);
}

void registerShapeRatios (const StateShape& shape)
{
    using namespace stateShapes;

    for (const auto bytes : shapeBytes)
    {
        const auto size = "/" + std::to_string (bytes);
        const auto sizeText = ", " + std::to_string (bytes >> 10) + " KB";
        auto& ratios = quorrel::bench::registeredRatios();
        ratios.push_back ({ "state restore, " + std::string (shape.name) + sizeText + " / letters",
                            shapeBenchmarkName ("Restore", shape) + size, shapeBenchmarkName ("Restore", lettersAsText) + size });
        ratios.push_back ({ "state save after restore, " + std::string (shape.name) + sizeText + " / letters in a value",
                            shapeBenchmarkName ("SaveAfterRestore", shape) + size, shapeBenchmarkName ("SaveAfterRestore", lettersInOneValue) + size });
    }
}

// This system's own state, restored, against parsing its text, the first thing a restore does
// with it.
void BM_StateRestoreOwnState (benchmark::State& state)
{
    const auto blob = stateEnvelopeAround (defaultStateText());
    QUORRELAudioProcessor target;

    for (auto _ : state)
        target.setStateInformation (blob.getData(), (int) blob.getSize());
}

void BM_StateParseOwnState (benchmark::State& state)
{
    const auto text = defaultStateText();

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
}

BENCHMARK (BM_StateRestoreOwnState)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StateParseOwnState)->Unit (benchmark::kMicrosecond);
QUORREL_BENCH_RATIO ("state restore, own state / parsing its text", "BM_StateRestoreOwnState", "BM_StateParseOwnState");

[[maybe_unused]] const bool registered = []
{
    registerRestore (letters);

    for (const auto& filler : stateFillers)
    {
        registerRestore (filler);

        for (const auto bytes : fillerBytes)
        {
            const auto size = "/" + std::to_string (bytes);
            const auto label = "state restore, " + std::string (filler.name) + ", " + std::to_string (bytes >> 10) + " KB / letters";
            quorrel::bench::registeredRatios().push_back ({ label, benchmarkName (filler) + size, benchmarkName (letters) + size });
        }
    }

    using namespace stateShapes;
    const auto& limits = QUORRELAudioProcessor::stateLimits;
    static const StateShape shapes[] {
        letterAndLtInOneValue, ampsInOneValue, lineEndsInOneValue, descendingAttributeNames, descendingElementNames,
        ascendingRootAttributes, binaryAttribute, spreadReferences (limits.referencesPerValue),
        elementsWithManyAttributes (limits.attributesPerElement),
    };

    registerShape ("Restore", restore<StateShape>, lettersAsText);
    registerShape ("SaveAfterRestore", saveAfterRestore, lettersInOneValue);

    for (const auto& shape : shapes)
    {
        registerShape ("Restore", restore<StateShape>, shape);
        registerShape ("SaveAfterRestore", saveAfterRestore, shape);
        registerShapeRatios (shape);
    }

    return true;
}();
} // namespace
