// The address resolver's polling cycle against a bare spawn of the same tool, and our arp tool against the
// system's on the same kernel table; each pair measured side by side in one run and reported as a ratio.
#include "clients/ArpTable.h"
#include "clients/RunConsoleCommand.h"
#include "platform/process/process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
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

// Spawns `program -a` with its output thrown away and waits for it: the least a run of the tool can cost.
bool SpawnAndWait(const std::string& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    char flag[] = "-a";
    char* argv[] = {path.data(), flag, nullptr};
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
        if (!RunConsoleCommand(u"arp -a", &output)) {
            state.SkipWithError("run failed");
            break;
        }
        const std::u16string table = WidenArpOutput(output);
        auto ip = FindIpAddressInArpTable(table, u"00-1a-2b-3c-4d-5e");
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
        if (!SpawnAndWait(kSystemArp)) {
            state.SkipWithError("spawn failed");
            break;
        }
    }
}
BENCHMARK(BM_SystemArp)->UseRealTime()->MinTime(0.3)->Repetitions(7);

// Prints as usual and keeps each benchmark's median wall-clock time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    double Median(const std::string& function) const {
        const auto it = m_median.find(function);
        return it == m_median.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_median;
};

void PrintRatio(const char* what, double numerator, double denominator) {
    if (numerator > 0.0 && denominator > 0.0) {
        std::printf("%s, medians: %.2fx wall clock\n", what, numerator / denominator);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Like the windowed program, the resolver's real caller: the runner then keeps the first chunk only.
    pondwick::process::ActAsWindowedProgram();
    // The runner finds "arp" the way the program does: our tool folder first on the search path.
    const char* path = std::getenv("PATH");
    setenv("PATH",
           (std::string(PONDWICK_TOOLS_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
    // The repetitions take turns, so that a busy moment of the machine falls on every benchmark alike.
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
    const double bare = reporter.Median("BM_BareSpawnOfOurArp");
    PrintRatio("resolver cycle / bare spawn of arp -a", reporter.Median("BM_ResolverCycle"), bare);
    PrintRatio("our arp -a / system arp -a", bare, reporter.Median("BM_SystemArp"));
    benchmark::Shutdown();
    return 0;
}
