#pragma once
// A console reporter that keeps each benchmark's median real time (the median aggregate under
// --benchmark_repetitions, else the single run) and prints the ratios a program is judged by.
// Benchmarks are found by their name without arguments (`BM_Frame` for `BM_Frame/200`) unless a
// ratio names the argument too.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace arbook::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label, ours, peer;
        double goal = 0;  // printed as "(goal <= N)" when set
    };

    // Colours only on a terminal, so logs and pipes stay plain text.
    explicit RatioReporter(std::vector<Ratio> ratios)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
          ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name != "median" : r.repetitions > 1) continue;
            const double t = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            std::string full = r.run_name.function_name;
            if (!r.run_name.args.empty()) times_[full + "/" + r.run_name.args] = t;
            times_.emplace(full, t);  // the first argument set stands for the bare name
        }
    }

    // Median real time of `name` in seconds, or 0 when it did not run.
    double Time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

    void PrintRatios() const {
        for (auto& q : ratios_) {
            const double a = Time(q.ours), b = Time(q.peer);
            if (a <= 0 || b <= 0) continue;
            if (q.goal > 0)
                std::printf("%s: %.2fx (goal <= %.2fx)\n", q.label.c_str(), a / b, q.goal);
            else
                std::printf("%s: %.2fx\n", q.label.c_str(), a / b);
        }
        std::fflush(stdout);
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};

}  // namespace arbook::bench
