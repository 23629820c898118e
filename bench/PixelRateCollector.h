#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Prints the runs as the console reporter does and keeps each run's "pixels/s" counter,
// by run name, for the comparison table a benchmark prints at the end. With
// --benchmark_repetitions the median stands for the case.
class PixelRateCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("pixels/s");
            if (it == run.counters.end() || run.error_occurred)
                continue;
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    rates[name] = it->second.value;
                    medians.insert(name);
                }
            } else if (medians.count(name) == 0) {
                rates[name] = it->second.value;
            }
        }
    }
};
