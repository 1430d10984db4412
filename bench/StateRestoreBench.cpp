#include "Ratio.h"

#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"
#include "support/StateEnvelope.h"
#include "support/StateFillers.h"

namespace
{
// Each filler is judged against plain letters of the same size in the same place, which the
// restore reads and applies in full: a filler the reader rescans shows as a ratio that grows with
// the size; one it reads once, as a ratio that stays put.
//   QuorrelBench --benchmark_filter=StateRestore --benchmark_repetitions=5
//                --benchmark_enable_random_interleaving=true
constexpr StateFiller letters { "Letters", "", "t", false };
constexpr int fillerBytes[] { 16 << 10, 64 << 10 };

juce::MemoryBlock stateWith (const StateFiller& filler, int bytes)
{
    QUORRELAudioProcessor source;
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    return stateEnvelopeAround (withFillerInsideTheRoot (textInStateEnvelope (saved), filler, bytes));
}

void restore (benchmark::State& state, const StateFiller& filler)
{
    const auto blob = stateWith (filler, (int) state.range (0));
    QUORRELAudioProcessor target;

    for (auto _ : state)
        target.setStateInformation (blob.getData(), (int) blob.getSize());
}

std::string benchmarkName (const StateFiller& filler) { return "BM_StateRestore" + std::string (filler.name); }

void registerRestore (const StateFiller& filler)
{
    auto* benchmark = benchmark::RegisterBenchmark (benchmarkName (filler).c_str(), restore, filler)->Unit (benchmark::kMicrosecond);

    for (const auto bytes : fillerBytes)
        benchmark->Arg (bytes);
}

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

    return true;
}();
} // namespace
