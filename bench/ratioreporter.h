#pragma once

// Prints as the console reporter does and keeps the items per second of two
// benchmarks, a baseline and the code measured against it, for the ratio a
// benchmark program prints at its end.

#include <benchmark/benchmark.h>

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

    bool HasRatio() const { return baseline > 0 && subject > 0; }
    double Ratio() const { return subject / baseline; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end() || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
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
