// The cost of one console command run against a bare spawn-and-wait of the same trivial child, measured side
// by side in one run and reported as a ratio.
#include "clients/RunConsoleCommand.h"
#include "platform/process/process.h"

#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

// The bare spawn knows where the program lives; the runner finds it by its PATH search on every run.
std::string FindTrue() {
    for (const char* path : {"/usr/bin/true", "/bin/true"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return "true";
}

void BM_BareSpawnAndWait(benchmark::State& state) {
    const std::string path = FindTrue();
    char program[] = "true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("spawn failed");
            break;
        }
        int status;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_BareSpawnAndWait)->UseRealTime()->MinTime(0.3)->Repetitions(7);

void BM_RunConsoleCommand(benchmark::State& state) {
    std::string output;
    for (auto _ : state) {
        if (!RunConsoleCommand(u"true", &output)) {
            state.SkipWithError("run failed");
            break;
        }
    }
}
BENCHMARK(BM_RunConsoleCommand)->UseRealTime()->MinTime(0.3)->Repetitions(7);

// Prints as usual and keeps each benchmark's median time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_median[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
    }
    struct Times {
        double real = 0.0;
        double cpu = 0.0; // of this process only, not of the child
    };
    Times Median(const std::string& function) const {
        const auto it = m_median.find(function);
        return it == m_median.end() ? Times{} : it->second;
    }

private:
    std::map<std::string, Times> m_median;
};

} // namespace

int main(int argc, char** argv) {
    // Like the windowed program, which is the runner's real caller.
    pondwick::process::ActAsWindowedProgram();
    // The repetitions of the two benchmarks take turns, so that a busy moment of the machine falls on both.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.Median("BM_BareSpawnAndWait");
    const auto runner = reporter.Median("BM_RunConsoleCommand");
    if (bare.real > 0.0 && bare.cpu > 0.0) {
        std::printf("RunConsoleCommand / bare spawn-and-wait, medians: %.2fx wall clock, %.2fx our CPU\n",
                    runner.real / bare.real, runner.cpu / bare.cpu);
    }
    benchmark::Shutdown();
    return 0;
}
