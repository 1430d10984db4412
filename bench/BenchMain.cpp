/*
 * Entry point for the benchmark binary: it initialises Google Benchmark and exits with 1 on
 * unrecognised flags. It then runs the selected benchmarks through RatioReporter and only
 * afterwards prints the ratio table, because the reporter fills its timings during the runs.
 */
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <map>

namespace
{
// The console output as usual, and the fastest real time per iteration of every benchmark kept
// (in ns) so the registered ratios can be printed at the end. With only aggregates reported
// (--benchmark_report_aggregates_only), the median stands in.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            // Only the median aggregate is accepted; mean and deviation aggregates are skipped by
            // the next check.
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            // Runs that errored are left out, so a failed benchmark shows as "not run" instead of
            // giving a bogus time.
            if (run.error_occurred || ! (run.run_type == Run::RT_Iteration || isMedian))
                continue;

            // Converts from the run's unit to nanoseconds: 2.5 in milliseconds gives 2.5 × 1e9 /
            // 1e3 = 2.5e6 ns.
            const auto ns = run.GetAdjustedRealTime() * 1.0e9 / benchmark::GetTimeUnitMultiplier (run.time_unit);
            // The first run of a name inserts its time; later repetitions only lower it, keeping
            // the minimum.
            auto [entry, inserted] = fastestNs.try_emplace (run.run_name.str(), ns);

            if (! inserted && ns < entry->second)
                entry->second = ns;
        }
    }

    void printRatios() const
    {
        const auto& ratios = quorrel::bench::registeredRatios();

        if (ratios.empty())
            return;

        std::printf ("\nRatios (ours / reference, real time per iteration):\n");

        for (const auto& ratio : ratios)
        {
            const auto ours = fastestNs.find (ratio.ours);
            const auto reference = fastestNs.find (ratio.reference);

            // A name that was filtered out or a zero reference time prints "not run" and avoids
            // dividing by zero.
            if (ours == fastestNs.end() || reference == fastestNs.end() || reference->second <= 0.0)
                std::printf ("  %-56s  not run\n", ratio.label.c_str());
            else
                std::printf ("  %-56s  %7.3fx   (%.1f ns / %.1f ns)\n", ratio.label.c_str(),
                             ours->second / reference->second, ours->second, reference->second);
        }

        std::fflush (stdout);
    }

private:
    // Keyed by the run name, which must match the names passed to QUORREL_BENCH_RATIO exactly.
    std::map<std::string, double> fastestNs;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
