// Reading the counters of 100 devices as the real service does for each USAGE request (the two sets dumped
// from the kernel over netlink, each device's two directions put together with its lease), side by side with
// the same through nft (its JSON listing read, the service's fallback) and with one run of nft alone. Runs as
// root in a network namespace of its own, with a table like the service's holding 100 counted devices; skips
// otherwise.
#include "common/SideBySide.h"
#include "hostd/NatRules.h"
#include "hostd/Neighbours.h"
#include "hostd/NftSetCounters.h"
#include "hostd/Process.h"
#include "hostd/UsageCounters.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace pondwick::hostd;

// Used both to build the table and as the count that every refresh must give back.
constexpr int kDevices = 100;
// These globals are filled once, by main and LoadTable, before any benchmark runs. The benchmarks
// only read them.
std::string g_nft;
std::string g_leases;
std::vector<std::array<BYTE, 6>> g_stations;
std::string g_listing;

// The device number becomes the last byte in hex, so Mac(10) is 02:aa:00:00:00:0a. That holds only
// while the number fits one byte, and kDevices is 100.
std::string Mac(int i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:aa:00:00:00:%02x", i);
    return text;
}

std::string Ip(int i) {
    return "192.168.137." + std::to_string(i + 1);
}

// The service's table, and 100 devices counted in both of its sets.
bool LoadTable() {
    const std::string table = NatRulesetText("up0", "hs0", "192.168.137.0/24");
    std::string up = "add element ip pondwick usage_up { ";
    std::string down = "add element ip pondwick usage_down { ";
    for (int i = 1; i <= kDevices; ++i) {
        // usage_up is keyed by MAC and usage_down by IP, each element with its own counter. The
        // byte counts differ per device (200001, 200002, ... and 1000001, ...).
        up += (i > 1 ? ", " : "") + Mac(i) + " counter packets 900 bytes " + std::to_string(200000 + i);
        down += (i > 1 ? ", " : "") + Ip(i) + " counter packets 800 bytes " + std::to_string(1000000 + i);
        // One lease per device, pairing its MAC with its IP and the name device-N.
        g_leases += "0 " + Mac(i) + " " + Ip(i) + " device-" + std::to_string(i) + " *\n";
        // The same MAC as Mac(i), as bytes.
        std::array<BYTE, 6> mac{0x02, 0xAA, 0, 0, 0, static_cast<BYTE>(i)};
        g_stations.push_back(mac);
    }
    // The process id keeps the file names of concurrent runs apart. The file is removed whether or
    // not nft accepted it.
    const std::string path = "/tmp/pondwick-usage-bench-" + std::to_string(getpid()) + ".nft";
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    // The two element lists are closed here with their braces, after the table text.
    std::fprintf(file, "%s%s }\n%s }\n", table.c_str(), up.c_str(), down.c_str());
    std::fclose(file);
    const bool loaded = Run({g_nft, "-f", path}) == 0;
    unlink(path.c_str());
    // The JSON listing is kept so that BM_ParseAndCombineOnly can parse it without running nft.
    return loaded && Run({g_nft, "-j", "list", "table", "ip", kTableName}, &g_listing) == 0;
}

// Gives the number of devices combined, or 0 when the listing does not parse. Callers compare it
// with kDevices.
std::size_t Refresh(const std::string& listing) {
    const auto sets = ParseUsageSets(listing);
    if (!sets) {
        return 0;
    }
    return CombineUsage(*sets, StationNeighbours({}, g_leases, g_stations, std::time(nullptr))).size();
}

// Only nft's run and the reading of its output. The result goes to DoNotOptimize so the call is
// not dropped, and it is not checked.
void BM_NftListFloor(benchmark::State& state) {
    for (auto _ : state) {
        std::string listing;
        benchmark::DoNotOptimize(Run({g_nft, "-j", "list", "table", "ip", kTableName}, &listing));
    }
}
BENCHMARK(BM_NftListFloor)->UseRealTime()->MinTime(0.3)->Repetitions(7);

void BM_UsageRefresh(benchmark::State& state) {
    for (auto _ : state) {
        std::string listing;
        // The listing is made afresh on every iteration, so nft's run is inside the measured time.
        Run({g_nft, "-j", "list", "table", "ip", kTableName}, &listing);
        if (Refresh(listing) != kDevices) {
            state.SkipWithError("not every device was counted");
            break;
        }
    }
}
BENCHMARK(BM_UsageRefresh)->UseRealTime()->MinTime(0.3)->Repetitions(7);

void BM_UsageRefreshNetlink(benchmark::State& state) {
    for (auto _ : state) {
        // Both sets are read from the kernel with no nft process. The case fails if either read
        // fails or the count is off.
        const auto up = ReadSetCounters(kTableName, kUploadSet);
        const auto down = ReadSetCounters(kTableName, kDownloadSet);
        if (!up || !down ||
            CombineUsage(UsageFromElements(*up, *down),
                         StationNeighbours({}, g_leases, g_stations, std::time(nullptr)))
                    .size() != kDevices) {
            state.SkipWithError("not every device was counted");
            break;
        }
    }
}
BENCHMARK(BM_UsageRefreshNetlink)->UseRealTime()->MinTime(0.3)->Repetitions(7);

// The nft refresh less nft itself: only parsing and combining the listing saved at start-up.
void BM_ParseAndCombineOnly(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Refresh(g_listing));
    }
}
BENCHMARK(BM_ParseAndCombineOnly)->UseRealTime()->MinTime(0.3)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    if (!pondwick::bench::InitializeInterleaved(argc, argv)) {
        return 1;
    }
    // Empty when nft is not found.
    g_nft = FindProgram({}, "nft");
    // A namespace of our own: the machine's firewall is never touched.
    if (geteuid() != 0 || g_nft.empty() || unshare(CLONE_NEWNET) != 0) {
        std::printf("SKIP: needs root, nft and a network namespace of its own\n");
        return 0;
    }
    // The table is checked once before measuring, so a broken setup fails fast instead of failing
    // every case.
    if (!LoadTable() || Refresh(g_listing) != kDevices) {
        std::fprintf(stderr, "the table with %d counted devices could not be made or read\n", kDevices);
        return 1;
    }
    pondwick::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    using pondwick::bench::RatioLine;
    // A case that was skipped gives 0 here, and RatioLine then prints nothing for it.
    const double floor = reporter.Median("BM_NftListFloor").real;
    const double refresh = reporter.Median("BM_UsageRefresh").real;
    std::string text =
        "# Reading 100 devices' counters (the real service's USAGE)\n\n" + pondwick::bench::RunConditions();
    const double netlink = reporter.Median("BM_UsageRefreshNetlink").real;
    text +=
        "A table like the service's in a namespace of the benchmark's own, 100 devices in each counting\n"
        "set, 100 leases. Netlink refresh (what USAGE does): both sets dumped from the kernel, each\n"
        "device's directions put together. nft refresh (its fallback): nft -j list table, the JSON read,\n"
        "the same. nft alone: that run of nft, its output read to the end. Parse and combine: the nft\n"
        "refresh without nft. The cases take turns in 7 repetitions of at least 0.3 s each.\n\n";
    text += pondwick::bench::MediansTable(
        reporter, {"BM_UsageRefreshNetlink", "BM_UsageRefresh", "BM_NftListFloor", "BM_ParseAndCombineOnly"});
    text += "\n";
    text += RatioLine("netlink refresh / nft refresh, wall clock", netlink, refresh);
    text += RatioLine("nft refresh / nft alone, wall clock", refresh, floor);
    text += RatioLine("parse and combine / nft refresh, wall clock",
                      reporter.Median("BM_ParseAndCombineOnly").real, refresh);
    // netlink is in nanoseconds, so /1000 gives microseconds and 5e6 is 5 ms. Example: 1.2e6
    // prints 1200 us (under 5 ms).
    if (netlink > 0) {
        char line[128];
        std::snprintf(line, sizeof line, "one refresh of 100 devices through netlink: %.0f us (%s 5 ms)\n",
                      netlink / 1000, netlink < 5e6 ? "under" : "NOT under");
        text += line;
    }
    std::printf("\n%s", text.c_str());
    pondwick::bench::WriteResultsFile("usage", text);
    return 0;
}
