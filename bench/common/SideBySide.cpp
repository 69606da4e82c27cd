#include "common/SideBySide.h"

#include <cstdio>

namespace pondwick::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            m_median[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
}

RatioReporter::Times RatioReporter::Median(const std::string& function) const {
    const auto it = m_median.find(function);
    return it == m_median.end() ? Times{} : it->second;
}

bool InitializeInterleaved(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

void PrintRatio(const char* what, double numerator, double denominator) {
    if (numerator > 0.0 && denominator > 0.0) {
        std::printf("%s, medians: %.2fx\n", what, numerator / denominator);
    }
}

} // namespace pondwick::bench
