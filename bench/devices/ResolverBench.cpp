// The address resolver's polling cycle against a bare spawn of the same tool, and our arp tool against the
// system's on the same kernel table; each pair measured side by side in one run and reported as a ratio.
#include "clients/ArpTable.h"
#include "clients/RunConsoleCommand.h"
#include "common/SideBySide.h"
#include "platform/process/process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

const std::string kOurArp = std::string(PONDWICK_TOOLS_DIR) + "/arp";
constexpr char kSystemArp[] = "/usr/sbin/arp";

// Spawns `program flag` with its output thrown away and waits for it: the least a run of the tool can cost.
bool SpawnAndWait(const std::string& program, const char* flagText = "-a") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    std::string flag = flagText;
    char* argv[] = {path.data(), flag.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid;
}

void BM_BareSpawnOfOurArp(benchmark::State& state) {
    for (auto _ : state) {
        if (!SpawnAndWait(kOurArp)) {
            state.SkipWithError("spawn failed");
            break;
        }
    }
}
BENCHMARK(BM_BareSpawnOfOurArp)->UseRealTime()->MinTime(0.3)->Repetitions(7);

// One polling cycle without its sleep: run "arp -a", widen, split, match.
void BM_ResolverCycle(benchmark::State& state) {
    for (auto _ : state) {
        std::string output;
        if (!RunConsoleCommand(TEXT("arp -a"), &output)) {
            state.SkipWithError("run failed");
            break;
        }
        const WString table = WidenArpOutput(output);
        auto ip = FindIpAddressInArpTable(table, TEXT("00-1a-2b-3c-4d-5e"));
        benchmark::DoNotOptimize(ip);
    }
}
BENCHMARK(BM_ResolverCycle)->UseRealTime()->MinTime(0.3)->Repetitions(7);

void BM_SystemArp(benchmark::State& state) {
    if (access(kSystemArp, X_OK) != 0) {
        state.SkipWithError("the system's arp is not installed");
        return;
    }
    for (auto _ : state) {
        // Numeric, as ours is: by default the system's tool looks up a name for every entry.
        if (!SpawnAndWait(kSystemArp, "-an")) {
            state.SkipWithError("spawn failed");
            break;
        }
    }
}
BENCHMARK(BM_SystemArp)->UseRealTime()->MinTime(0.3)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    // Like the windowed program, the resolver's real caller: the runner then keeps the first chunk only.
    pondwick::process::ActAsWindowedProgram();
    // The runner finds "arp" the way the program does: our tool folder first on the search path.
    const char* path = std::getenv("PATH");
    setenv("PATH",
           (std::string(PONDWICK_TOOLS_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
    if (!pondwick::bench::InitializeInterleaved(argc, argv)) {
        return 1;
    }
    pondwick::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using pondwick::bench::PrintRatio;
    const double bare = reporter.Median("BM_BareSpawnOfOurArp").real;
    PrintRatio("resolver cycle / bare spawn of arp -a, wall clock", reporter.Median("BM_ResolverCycle").real,
               bare);
    PrintRatio("our arp -a / system arp -an, wall clock", bare, reporter.Median("BM_SystemArp").real);
    benchmark::Shutdown();
    return 0;
}
