// The address resolver's polling cycle against the least a run of the same tool can cost, and our arp tool
// against the system's; each pair measured side by side in one run, over a private simulated machine whose
// service runs with the hotspot started and a client joined, as while the program resolves a client.
#include "clients/ArpTable.h"
#include "clients/RunConsoleCommand.h"
#include "common/SideBySide.h"
#include "common/SimMachine.h"

#include <cstdio>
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
constexpr char kClientMac[] = "00:1a:2b:3c:4d:5e";
constexpr char kClientIp[] = "192.168.137.42";

// Spawns `program flag` with its output and errors into a pipe, reads the pipe to its end and waits for the
// child: what any run of the tool whose output is wanted must do, with nothing of ours around it. Gives the
// bytes read, or -1.
long SpawnReadAndWait(const std::string& program, const char* flagText) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string path = program;
    std::string flag = flagText;
    char* argv[] = {path.data(), flag.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    long total = 0;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        total += got;
    }
    close(fds[0]);
    if (result != 0) {
        return -1;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? total : -1;
}

// The floor of a resolver cycle: the same tool, run the least costly way that still reads its output.
void BM_SpawnReadAndWaitOfOurArp(benchmark::State& state) {
    for (auto _ : state) {
        if (SpawnReadAndWait(kOurArp, "-a") <= 0) {
            state.SkipWithError("spawn failed or the tool printed nothing");
            break;
        }
    }
}
BENCHMARK(BM_SpawnReadAndWaitOfOurArp)->UseRealTime()->MinTime(0.3)->Repetitions(7);

// One polling cycle without its sleep: run "arp -a", widen, split, match. The client is in the table.
void BM_ResolverCycle(benchmark::State& state) {
    for (auto _ : state) {
        std::string output;
        if (!RunConsoleCommand(TEXT("arp -a"), &output)) {
            state.SkipWithError("run failed");
            break;
        }
        const WString table = WidenArpOutput(output);
        auto ip = FindIpAddressInArpTable(table, TEXT("00-1a-2b-3c-4d-5e"));
        if (ip.empty()) {
            state.SkipWithError("the client is not in the table");
            break;
        }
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
        if (SpawnReadAndWait(kSystemArp, "-an") < 0) {
            state.SkipWithError("spawn failed");
            break;
        }
    }
}
BENCHMARK(BM_SystemArp)->UseRealTime()->MinTime(0.3)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    if (!pondwick::bench::InitializeInterleaved(argc, argv)) {
        return 1;
    }
    // The runner finds "arp" the way the program does (the build's tools first on the search path) and, like
    // the windowed program, has no standard output of its own.
    pondwick::bench::SimMachine machine;
    if (!machine.Ready() || machine.Request("START") != "OK" ||
        machine.Request(std::string("JOIN ") + kClientMac + " ip=" + kClientIp + " name=phone") != "OK") {
        std::fprintf(stderr, "the simulated hotspot did not start with its client\n");
        return 1;
    }
    pondwick::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    using pondwick::bench::RatioLine;
    const double floor = reporter.Median("BM_SpawnReadAndWaitOfOurArp").real;
    const double cycle = reporter.Median("BM_ResolverCycle").real;
    std::string text = "# Resolver cycle\n\n" + pondwick::bench::RunConditions();
    text += "The service runs with the hotspot started and one client with an address; each cycle finds it.\n"
            "Floor: our arp -a spawned with posix_spawn, its output read from a pipe to the end, and waited "
            "for.\n"
            "The cases take turns in 7 repetitions of at least 0.3 s each.\n\n";
    text += pondwick::bench::MediansTable(
        reporter, {"BM_SpawnReadAndWaitOfOurArp", "BM_ResolverCycle", "BM_SystemArp"});
    text += "\n";
    text += RatioLine("resolver cycle / floor (spawn, read and wait of arp -a), wall clock", cycle, floor);
    if (cycle > 0 && floor > 0) {
        text += cycle >= floor ? "the floor held: the cycle's median is not below it\n"
                               : "the floor did NOT hold: the cycle's median is below it\n";
    }
    text += RatioLine("our arp -a / system arp -an, wall clock", floor, reporter.Median("BM_SystemArp").real);
    std::printf("\n%s", text.c_str());
    pondwick::bench::WriteResultsFile("devices", text);
    return 0;
}
