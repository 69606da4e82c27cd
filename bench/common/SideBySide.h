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

// "what, medians: N.NNx" and a line end; empty unless both times are known.
std::string RatioLine(const char* what, double numerator, double denominator);
// Prints the same.
void PrintRatio(const char* what, double numerator, double denominator);
// One line per benchmark: its median wall-clock and processor time per iteration, in microseconds.
std::string MediansTable(const RatioReporter& reporter, const std::vector<std::string>& functions);

// The build type and the machine's load, for the first lines of a results file or section.
std::string RunConditions();

// Replaces bench/results/NAME.txt of the source tree (or PONDWICK_BENCH_RESULTS_DIR/NAME.txt) with `text`,
// and prints where it went.
void WriteResultsFile(const std::string& name, const std::string& text);

} // namespace pondwick::bench
