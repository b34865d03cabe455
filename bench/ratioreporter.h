#pragma once

// Prints as the console reporter does and keeps the items per second of two
// benchmarks, a baseline and the code measured against it, for the ratio a
// benchmark program prints at its end. With repetitions the median counts.
// Every benchmark's rate is kept by name, for programs with more baselines.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Benchmarks are matched by the start of their name.
    RatioReporter(std::string baselineName, std::string subjectName)
        : m_baselineName(std::move(baselineName)), m_subjectName(std::move(subjectName))
    {
    }

    double baseline = 0;
    double subject = 0;
    std::map<std::string, double> rates; // by name without the aggregate's suffix
    // "name: message" of every run that stopped with an error: a program
    // whose benchmark failed ends non-zero rather than print figures.
    std::vector<std::string> failed;

    // Both ran, and no run failed: a failed run leaves no ratio.
    bool HasRatio() const { return baseline > 0 && subject > 0 && failed.empty(); }
    // A benchmark's rate by its name, whatever the run adds after a '/'
    // (arguments, iteration counts, real time); 0 when it did not run.
    double RateOf(const std::string& name) const
    {
        for (const auto& [run, rate] : rates)
            if (run == name || run.rfind(name + '/', 0) == 0)
                return rate;
        return 0;
    }
    double Ratio() const { return subject / baseline; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                // What a failed run measured is no figure.
                if (run.run_type == Run::RT_Iteration)
                    failed.push_back(run.benchmark_name() + ": " + run.error_message);
                continue;
            }
            const auto it = run.counters.find("items_per_second");
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (it == run.counters.end() || (run.run_type != Run::RT_Iteration && !median))
                continue;
            const std::string name = run.run_name.str();
            rates[name] = it->second;
            if (name.rfind(m_baselineName, 0) == 0)
                baseline = it->second;
            else if (name.rfind(m_subjectName, 0) == 0)
                subject = it->second;
        }
    }

private:
    std::string m_baselineName;
    std::string m_subjectName;
};
