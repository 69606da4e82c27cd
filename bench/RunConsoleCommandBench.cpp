// The cost of one console command run against a bare spawn-and-wait of the same trivial child, measured side
// by side in one run and reported as a ratio.
#include "clients/RunConsoleCommand.h"
#include "common/SideBySide.h"
#include "platform/process/process.h"

#include <cstdio>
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
        if (!RunConsoleCommand(TEXT("true"), &output)) {
            state.SkipWithError("run failed");
            break;
        }
    }
}
BENCHMARK(BM_RunConsoleCommand)->UseRealTime()->MinTime(0.3)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    // Like the windowed program, which is the runner's real caller.
    pondwick::process::ActAsWindowedProgram();
    if (!pondwick::bench::InitializeInterleaved(argc, argv)) {
        return 1;
    }
    pondwick::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto bare = reporter.Median("BM_BareSpawnAndWait");
    const auto runner = reporter.Median("BM_RunConsoleCommand");
    using pondwick::bench::RatioLine;
    std::string text = "# Console command runner\n\n" + pondwick::bench::RunConditions();
    text +=
        "RunConsoleCommand(\"true\") (search path, pipes, hidden child, wait) against posix_spawn and "
        "waitpid of the same\nprogram by its full path; the cases take turns in 7 repetitions of at least "
        "0.3 s each.\n\n";
    text += pondwick::bench::MediansTable(reporter, {"BM_BareSpawnAndWait", "BM_RunConsoleCommand"});
    text += "\n";
    text += RatioLine("RunConsoleCommand / bare spawn-and-wait, wall clock", runner.real, bare.real);
    text += RatioLine("RunConsoleCommand / bare spawn-and-wait, our own CPU", runner.cpu, bare.cpu);
    std::printf("\n%s", text.c_str());
    pondwick::bench::WriteResultsFile("run_console_command", text);
    return 0;
}
