// Runs the registered benchmarks and prints, after the usual table, each benchmark named
// "<case>/<variant>[/<arguments>]" relative to "<case>/floor[/<arguments>]" of the same run: the
// CPU time ratio (real time for benchmarks measured in real time), so 1.00 is as fast as the
// floor (the median when repeated).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A benchmark measured in real time (work spread over threads and the kernel) is
            // compared in real time.
            const double time = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime()
                                                               : run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration || median) times_[run.run_name.str()] = time;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %12s\n", "case", "time/floor");
        for (const auto &[name, time] : times_) {
            std::size_t start = name.find('/');
            if (start == std::string::npos) continue;
            std::size_t end = std::min(name.find('/', start + 1), name.size());
            std::string variant = name.substr(start + 1, end - start - 1);
            if (variant == "floor") continue;
            auto floor = times_.find(name.substr(0, start + 1) + "floor" + name.substr(end));
            if (floor == times_.end() || floor->second <= 0) continue;
            std::printf("%-40s %12.3f\n", name.c_str(), time / floor->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

// Runs the benchmarks with interleaved repetitions unless the command line says otherwise, so
// that a variant and its floor see the same state of the machine.
inline int runAgainstFloor(int argc, char **argv) {
    std::vector<char *> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=15";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char minTime[] = "--benchmark_min_time=0.3";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates, minTime});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
