/*
 * Helpers shared by the benchmark programs: a console reporter that also records each benchmark's
 * median aggregate, start-up that turns on random interleaving of repetitions, and text builders
 * for ratio lines, a medians table, the run conditions and a results file. The expected order is
 * InitializeInterleaved, then RunSpecifiedBenchmarks with a RatioReporter, and only then Median,
 * MediansTable and RatioLine, which read what the reporter kept. WriteResultsFile stores the
 * assembled text last.
 */
#include "common/SideBySide.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace pondwick::bench {

// The console output is left unchanged. Of the aggregates that follow each set of repetitions,
// only the one named median is kept, keyed by function name, as per-iteration times in the
// benchmark's own unit.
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
    // Inserting at index 1 keeps argv[0] as the program name. The static array gives the library a
    // writable string that outlives this call.
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Initialize takes out the flags it recognises and lowers count. Anything left over beyond
    // argv[0] is reported, and that makes this false.
    return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

std::string RatioLine(const char* what, double numerator, double denominator) {
    // Median gives zero for a benchmark that never ran, so a missing side yields no line instead
    // of a 0x or endless ratio. Example: 2400 over 800 prints 3.00x.
    if (numerator <= 0.0 || denominator <= 0.0) {
        return {};
    }
    char line[300];
    std::snprintf(line, sizeof line, "%s, medians: %.2fx\n", what, numerator / denominator);
    return line;
}

void PrintRatio(const char* what, double numerator, double denominator) {
    std::fputs(RatioLine(what, numerator, denominator).c_str(), stdout);
}

std::string MediansTable(const RatioReporter& reporter, const std::vector<std::string>& functions) {
    // The library reports in each benchmark's own unit; every benchmark here keeps the default, nanoseconds.
    std::string table =
        "benchmark                              median wall us   median CPU us (this process)\n";
    for (const std::string& function : functions) {
        const RatioReporter::Times times = reporter.Median(function);
        char line[200];
        // Dividing by 1e3 turns nanoseconds into microseconds: a median of 1234567 ns prints as
        // 1234.6.
        std::snprintf(line, sizeof line, "%-38s %15.1f %15.1f\n", function.c_str(), times.real / 1e3,
                      times.cpu / 1e3);
        table += line;
    }
    return table;
}

std::string RunConditions() {
    std::string load = "unknown";
    // On a system without /proc/loadavg the load stays "unknown".
    if (std::ifstream file("/proc/loadavg"); file) {
        double one = 0, five = 0, fifteen = 0;
        file >> one >> five >> fifteen;
        char text[96];
        std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
        load = text;
    }
    const std::time_t now = std::time(nullptr);
    char when[32];
    // gmtime gives UTC, which matches the suffix in the format.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::ostringstream out;
    out << "build: " << PONDWICK_BUILD_TYPE << "; run " << when << " on "
        << std::thread::hardware_concurrency() << " cores, load average (1/5/15 min) at the end: " << load
        << " (the machine is shared with other builds)\n";
    return out.str();
}

void WriteResultsFile(const std::string& name, const std::string& text) {
    const char* overridden = std::getenv("PONDWICK_BENCH_RESULTS_DIR");
    // An unset or empty variable falls back to the folder fixed at build time.
    const std::string folder = overridden != nullptr && *overridden ? overridden : PONDWICK_BENCH_RESULTS_DIR;
    const std::string path = folder + "/" + name + ".txt";
    std::ofstream(path, std::ios::trunc) << text;
    std::printf("(written to %s)\n", path.c_str());
}

} // namespace pondwick::bench
