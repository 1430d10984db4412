#pragma once

#include <string>
#include <vector>

/**
    A tiny registry of "ours / reference" pairs: each benchmark file names the kernel it measures
    and the reference kernel it is judged against, and BenchMain prints every ratio after the
    normal console output. Both names are full benchmark names as the console shows them
    (including any "/arg" suffix); the ratio compares the real time per iteration, so both
    kernels must do the same amount of work per iteration.

        QUORREL_BENCH_RATIO ("engine / reference biquads", "BM_EngineProcess", "BM_ReferenceBiquads");
*/
namespace quorrel::bench
{
struct Ratio
{
    std::string label, ours, reference;
};

inline std::vector<Ratio>& registeredRatios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

struct RatioRegistration
{
    RatioRegistration (std::string label, std::string ours, std::string reference)
    {
        registeredRatios().push_back ({ std::move (label), std::move (ours), std::move (reference) });
    }
};
} // namespace quorrel::bench

#define QUORREL_BENCH_RATIO_JOIN2(a, b) a##b
#define QUORREL_BENCH_RATIO_JOIN(a, b) QUORREL_BENCH_RATIO_JOIN2 (a, b)
#define QUORREL_BENCH_RATIO(label, ours, reference) \
    static const ::quorrel::bench::RatioRegistration QUORREL_BENCH_RATIO_JOIN (quorrelBenchRatio, __LINE__) { label, ours, reference }
