// A console reporter that also prints, for each benchmark named "<case>/binding", its CPU time
// relative to the benchmark "<case>/floor" of the same run (the median when repeated).
#pragma once

#include <benchmark/benchmark.h>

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
            if (run.run_type == Run::RT_Iteration || median) times_[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %12s\n", "case", "binding/floor");
        for (const auto &[name, time] : times_) {
            const std::string suffix = "/binding";
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix)) continue;
            std::string stem = name.substr(0, name.size() - suffix.size());
            auto floor = times_.find(stem + "/floor");
            if (floor == times_.end() || floor->second <= 0) continue;
            std::printf("%-40s %12.3f\n", stem.c_str(), time / floor->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace benchsupport
