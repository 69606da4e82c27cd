// What every benchmark of ours shares: the repetitions of its cases take turns, and the medians are kept so
// that the ratios can be printed from one run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace pondwick::bench {

// Prints as usual and keeps each benchmark's median time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0.0;
        double cpu = 0.0; // of this process only, not of its children
    };

    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    // Zero times when the benchmark did not run.
    Times Median(const std::string& function) const;

private:
    std::map<std::string, Times> m_median;
};

// Initialises the library with interleaved repetitions, so that a busy moment of the machine falls on every
// case alike. False when the command line has arguments the library does not know.
bool InitializeInterleaved(int argc, char** argv);

// Prints "what, medians: N.NNx" when both times are known.
void PrintRatio(const char* what, double numerator, double denominator);

} // namespace pondwick::bench
