// The console report every benchmark program prints, keeping each benchmark's figures for the
// summary table printed after it: the median when the run is repeated with aggregates, the
// single measurement otherwise.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FigureReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double seconds = 0;  // per call
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate &&
                                run.aggregate_name == "median" &&
                                run.aggregate_unit == benchmark::kTime;
            const bool single = run.run_type == Run::RT_Iteration && run.iterations > 0;
            if (!median && !single) continue;
            Figures& figures = (median ? medians_ : singles_)[run.run_name.function_name];
            figures.seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) figures.counters[name] = counter;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Null when the benchmark did not run.
    const Figures* figures(const std::string& name) const {
        if (const auto found = medians_.find(name); found != medians_.end()) return &found->second;
        if (const auto found = singles_.find(name); found != singles_.end()) return &found->second;
        return nullptr;
    }
    // Seconds per call, or zero when the benchmark did not run.
    double seconds(const std::string& name) const {
        const Figures* found = figures(name);
        return found ? found->seconds : 0;
    }
    // A counter's value, or zero when the benchmark did not run or has no such counter.
    double counter(const std::string& name, const std::string& counterName) const {
        const Figures* found = figures(name);
        if (!found) return 0;
        const auto value = found->counters.find(counterName);
        return value == found->counters.end() ? 0 : value->second;
    }

private:
    std::map<std::string, Figures> medians_;
    std::map<std::string, Figures> singles_;
};
