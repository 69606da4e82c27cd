// A hundred clients join at once, over the real service process and console tools: the time until every row
// shows its IP address and host name, and how long the window thread stalls meanwhile. A probe message is
// posted to the window every millisecond with the time it was posted; the delay until the window handles it
// is the stall that a user's click would have felt. Nothing in the burst makes the window wait on purpose
// (it pauses only after its own start and stop and while a client leaves).
#include "WindowBench.h"
#include "common/SideBySide.h"
#include "platform/ui/message.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

using pondwick::bench::BenchDlg;
using pondwick::bench::Distribution;
using pondwick::bench::NowNs;

constexpr int kBursts = 3;
// A row that has not filled by then never will: the resolver reads only the first 4096 bytes of the ARP
// table, which hold some seventy rows.
constexpr auto kGiveUp = std::chrono::seconds(10);

BenchDlg* g_dialog = nullptr;
pondwick::bench::SimMachine* g_machine = nullptr;

struct Burst {
    int clients = 0;
    int complete = 0;             // rows that showed both texts
    std::int64_t lastShownNs = 0; // from the first join request to the last complete row
    std::int64_t joinsSentNs = 0; // how long the join requests took to send
    std::int64_t longestStallNs = 0;
    std::size_t probes = 0;
    std::int64_t longestEventNs = 0;
    std::int64_t longestEventCpuNs = 0; // the window thread's own processor time in that longest message
    std::int64_t longestRefreshNs = 0;
};
std::vector<Burst> g_bursts;                       // the driver thread only, in the order run
std::map<int, std::vector<std::int64_t>> g_probes; // by burst size

std::string Mac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "02-C0-00-00-00-%02X", n & 0xFF);
    return text;
}

WString Wide(const std::string& text) {
    return WString(text.begin(), text.end());
}

template <typename T>
T Longest(const std::vector<T>& values, std::size_t from) {
    T longest{};
    for (std::size_t i = from; i < values.size(); ++i) {
        longest = std::max(longest, values[i]);
    }
    return longest;
}

bool RunBurst(Burst& burst) {
    const int clients = burst.clients;
    std::size_t eventsBefore = 0;
    std::size_t refreshesBefore = 0;
    {
        std::lock_guard lock(g_dialog->m_mutex);
        g_dialog->probeDelayNs.clear();
        g_dialog->recordProbes = true;
        eventsBefore = g_dialog->eventHandlingNs.size();
        refreshesBefore = g_dialog->timerHandlingNs.size();
    }
    std::atomic<bool> probing{true};
    const HWND window = g_dialog->Window();
    std::thread prober([&] {
        while (probing.load()) {
            PostMessageW(window, pondwick::bench::WM_BENCH_PROBE, 0, static_cast<LPARAM>(NowNs()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    const std::int64_t start = NowNs();
    bool joined = true;
    for (int n = 0; n < clients && joined; ++n) {
        const std::string reply =
            g_machine->Request("JOIN " + Mac(n) + " ip=192.168.137." + std::to_string(100 + n) +
                               " name=burst-" + std::to_string(n));
        if (reply != "OK") {
            std::fprintf(stderr, "join refused: %s\n", reply.c_str());
            joined = false;
        }
    }
    burst.joinsSentNs = NowNs() - start;
    const auto complete = [&] {
        burst.complete = 0;
        burst.lastShownNs = 0;
        for (int n = 0; n < clients; ++n) {
            const auto it = g_dialog->rows.find(Wide(Mac(n)));
            if (it != g_dialog->rows.end() && !it->second.ip.empty() && !it->second.host.empty()) {
                ++burst.complete;
                burst.lastShownNs =
                    std::max({burst.lastShownNs, it->second.ipNs - start, it->second.hostNs - start});
            }
        }
        return burst.complete == clients;
    };
    const bool allShown = joined && g_dialog->WaitUntil(complete, kGiveUp);
    probing.store(false);
    prober.join();
    {
        std::lock_guard lock(g_dialog->m_mutex);
        g_dialog->recordProbes = false;
        burst.probes = g_dialog->probeDelayNs.size();
        burst.longestStallNs = Longest(g_dialog->probeDelayNs, 0);
        g_probes[clients].insert(g_probes[clients].end(), g_dialog->probeDelayNs.begin(),
                                 g_dialog->probeDelayNs.end());
        burst.longestEventNs = Longest(g_dialog->eventHandlingNs, eventsBefore);
        for (std::size_t i = eventsBefore; i < g_dialog->eventHandlingNs.size(); ++i) {
            if (g_dialog->eventHandlingNs[i] == burst.longestEventNs) {
                burst.longestEventCpuNs = g_dialog->eventCpuNs[i];
            }
        }
        burst.longestRefreshNs = Longest(g_dialog->timerHandlingNs, refreshesBefore);
    }
    if (!joined) {
        return false;
    }
    if (!allShown) {
        std::lock_guard lock(g_dialog->m_mutex);
        complete();
    }
    for (int n = 0; n < clients; ++n) {
        if (g_machine->Request("LEAVE " + Mac(n)) != "OK") {
            return false;
        }
    }
    return g_dialog->WaitUntil([] { return g_dialog->rows.empty(); }, std::chrono::seconds(120));
}

void BM_ClientsJoinAtOnce(benchmark::State& state) {
    for (auto _ : state) {
        Burst burst;
        burst.clients = static_cast<int>(state.range(0));
        if (!RunBurst(burst)) {
            state.SkipWithError("a burst failed");
            break;
        }
        g_bursts.push_back(burst);
        state.SetIterationTime(static_cast<double>(burst.lastShownNs) / 1e9);
    }
}
// A hundred, and seventy: as many as the resolver's view of the ARP table holds.
BENCHMARK(BM_ClientsJoinAtOnce)
    ->Arg(100)
    ->Arg(70)
    ->UseManualTime()
    ->Iterations(kBursts)
    ->Unit(benchmark::kMillisecond);

double Ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (!pondwick::bench::InitializeInterleaved(argc, argv)) {
        return 1;
    }
    pondwick::bench::SimMachine machine;
    if (!machine.Ready() || machine.Request("ARP_DELAY 0") != "OK") {
        return 1;
    }
    g_machine = &machine;
    BenchDlg dialog;
    g_dialog = &dialog;
    pondwick::bench::RatioReporter reporter;
    bool started = false;
    const int boxes = pondwick::bench::RunWithWindow(dialog, [&] {
        started = pondwick::bench::StartNetwork(machine, dialog);
        if (started) {
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
    });
    benchmark::Shutdown();
    if (boxes != 0 || !started) {
        std::fprintf(stderr, "the window did not open, showed error boxes or never saw the start\n");
        return 1;
    }

    std::ostringstream body;
    body << pondwick::bench::RunConditions();
    body << "N clients join at once (their join requests sent back to back); all leave between bursts; the "
            "sizes take turns. A probe is posted to the window every 1 ms; its delay until handled is the "
            "stall. "
            "A row not complete "
         << std::chrono::seconds(kGiveUp).count() << " s after the first join is counted as never shown.\n\n";
    body << "clients  joins sent ms  rows shown  last shown ms  longest stall ms  probes  longest "
            "notification msg ms"
            "  (its own CPU ms)  longest refresh ms\n";
    std::map<int, std::int64_t> worstShown;
    std::map<int, std::int64_t> worstStall;
    std::map<int, bool> allShown;
    for (const Burst& b : g_bursts) {
        char line[200];
        std::snprintf(line, sizeof line, "%7d %14.1f %7d/%-3d %14.1f %17.1f %7zu %28.1f %16.1f %19.1f\n",
                      b.clients, Ms(b.joinsSentNs), b.complete, b.clients, Ms(b.lastShownNs),
                      Ms(b.longestStallNs), b.probes, Ms(b.longestEventNs), Ms(b.longestEventCpuNs),
                      Ms(b.longestRefreshNs));
        body << line;
        worstShown[b.clients] = std::max(worstShown[b.clients], b.lastShownNs);
        worstStall[b.clients] = std::max(worstStall[b.clients], b.longestStallNs);
        allShown.try_emplace(b.clients, true);
        allShown[b.clients] = allShown[b.clients] && b.complete == b.clients;
    }
    body << "\n";
    for (const auto& [clients, probeDelays] : g_probes) {
        const Distribution probes(probeDelays);
        char summary[400];
        std::snprintf(
            summary, sizeof summary,
            "%d clients: probe delay p50 %.2f ms, p99 %.2f ms, max %.2f ms; every row shown: %s, the last "
            "in %.1f ms at worst (aim: within 2000 ms) -> %s; longest stall %.1f ms (aim: none over 50 "
            "ms) -> %s\n",
            clients, probes.PercentileMs(50), probes.PercentileMs(99), probes.MaxMs(),
            allShown[clients] ? "yes" : "no", Ms(worstShown[clients]),
            allShown[clients] && worstShown[clients] <= 2'000'000'000 ? "met" : "missed",
            Ms(worstStall[clients]), worstStall[clients] <= 50'000'000 ? "met" : "missed");
        body << summary;
    }
    pondwick::bench::WriteResultsSection("Burst of joins", body.str());
    return 0;
}
