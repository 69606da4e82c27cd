// The cost of one console command run against a bare spawn-and-wait of the same trivial child, measured side
// by side in one run and reported as a ratio.
#include "clients/RunConsoleCommand.h"
#include "platform/process/process.h"

#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

void BM_BareSpawnAndWait(benchmark::State& state) {
    char program[] = "true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("spawn failed");
            break;
        }
        int status;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_BareSpawnAndWait)->UseRealTime();

void BM_RunConsoleCommand(benchmark::State& state) {
    std::string output;
    for (auto _ : state) {
        if (!RunConsoleCommand(u"true", &output)) {
            state.SkipWithError("run failed");
            break;
        }
    }
}
BENCHMARK(BM_RunConsoleCommand)->UseRealTime();

// Prints as usual and keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    double Get(const std::string& name) const {
        const auto it = m_perIteration.find(name);
        return it == m_perIteration.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_perIteration;
};

} // namespace

int main(int argc, char** argv) {
    // Like the windowed program, which is the runner's real caller.
    pondwick::process::ActAsWindowedProgram();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.Get("BM_BareSpawnAndWait/real_time");
    const double runner = reporter.Get("BM_RunConsoleCommand/real_time");
    if (bare > 0.0 && runner > 0.0) {
        std::printf("RunConsoleCommand / bare spawn-and-wait: %.2fx\n", runner / bare);
    }
    benchmark::Shutdown();
    return 0;
}
