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
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

using pondwick::bench::BenchDlg;
using pondwick::bench::Distribution;
using pondwick::bench::NowNs;

constexpr int kClients = 100;
constexpr int kBursts = 5;

BenchDlg* g_dialog = nullptr;
pondwick::bench::SimMachine* g_machine = nullptr;

struct Burst {
    std::int64_t allShownNs = 0;
    std::int64_t joinsSentNs = 0; // how long the hundred join requests took to send
    std::int64_t longestStallNs = 0;
    std::size_t probes = 0;
    std::int64_t longestEventNs = 0;
    std::int64_t longestRefreshNs = 0;
};
std::vector<Burst> g_bursts; // the driver thread only
std::vector<std::int64_t> g_allProbes;

std::string Mac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "02-C0-00-00-00-%02X", n & 0xFF);
    return text;
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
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
    for (int n = 0; n < kClients && joined; ++n) {
        const std::string reply =
            g_machine->Request("JOIN " + Mac(n) + " ip=192.168.137." + std::to_string(100 + n) +
                               " name=burst-" + std::to_string(n));
        if (reply != "OK") {
            std::fprintf(stderr, "join refused: %s\n", reply.c_str());
            joined = false;
        }
    }
    burst.joinsSentNs = NowNs() - start;
    std::int64_t last = 0;
    const bool complete = joined && g_dialog->WaitUntil(
                                        [&] {
                                            last = 0;
                                            for (int n = 0; n < kClients; ++n) {
                                                const auto it = g_dialog->rows.find(Wide(Mac(n)));
                                                if (it == g_dialog->rows.end() || it->second.ip.empty() ||
                                                    it->second.host.empty()) {
                                                    return false;
                                                }
                                                last = std::max({last, it->second.ipNs, it->second.hostNs});
                                            }
                                            return true;
                                        },
                                        std::chrono::seconds(60));
    probing.store(false);
    prober.join();
    {
        std::lock_guard lock(g_dialog->m_mutex);
        g_dialog->recordProbes = false;
        burst.probes = g_dialog->probeDelayNs.size();
        burst.longestStallNs = Longest(g_dialog->probeDelayNs, 0);
        g_allProbes.insert(g_allProbes.end(), g_dialog->probeDelayNs.begin(), g_dialog->probeDelayNs.end());
        burst.longestEventNs = Longest(g_dialog->eventHandlingNs, eventsBefore);
        burst.longestRefreshNs = Longest(g_dialog->timerHandlingNs, refreshesBefore);
    }
    if (!complete) {
        std::fprintf(stderr, "the rows never completed\n");
        return false;
    }
    burst.allShownNs = last - start;

    for (int n = 0; n < kClients; ++n) {
        if (g_machine->Request("LEAVE " + Mac(n)) != "OK") {
            return false;
        }
    }
    return g_dialog->WaitUntil([] { return g_dialog->rows.empty(); }, std::chrono::seconds(120));
}

void BM_HundredJoinAtOnce(benchmark::State& state) {
    for (auto _ : state) {
        Burst burst;
        if (!RunBurst(burst)) {
            state.SkipWithError("a burst failed");
            break;
        }
        g_bursts.push_back(burst);
        state.SetIterationTime(static_cast<double>(burst.allShownNs) / 1e9);
    }
}
BENCHMARK(BM_HundredJoinAtOnce)->UseManualTime()->Iterations(kBursts)->Unit(benchmark::kMillisecond);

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
        std::size_t before = 0;
        {
            std::lock_guard lock(dialog.m_mutex);
            before = dialog.eventMessageNs.size();
        }
        started =
            machine.Request("START") == "OK" &&
            dialog.WaitUntil([&] { return dialog.eventMessageNs.size() > before; }, std::chrono::seconds(10));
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
    body << kClients << " clients join at once (their join requests sent back to back), " << g_bursts.size()
         << " times; all leave between bursts. A probe is posted to the window every 1 ms; its delay until "
            "handled is the stall.\n\n";
    body
        << "burst   joins sent ms   all shown ms   longest stall ms   probes   longest notification msg ms   "
           "longest refresh ms\n";
    std::int64_t worstShown = 0;
    std::int64_t worstStall = 0;
    for (std::size_t i = 0; i < g_bursts.size(); ++i) {
        const Burst& b = g_bursts[i];
        char line[200];
        std::snprintf(line, sizeof line, "%5zu %15.1f %14.1f %18.1f %8zu %29.1f %20.1f\n", i + 1,
                      Ms(b.joinsSentNs), Ms(b.allShownNs), Ms(b.longestStallNs), b.probes,
                      Ms(b.longestEventNs), Ms(b.longestRefreshNs));
        body << line;
        worstShown = std::max(worstShown, b.allShownNs);
        worstStall = std::max(worstStall, b.longestStallNs);
    }
    const Distribution probes(g_allProbes);
    char summary[300];
    std::snprintf(
        summary, sizeof summary,
        "\nprobe delay over all bursts: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n"
        "worst burst: all shown in %.1f ms (aim: within 2000 ms) -> %s; longest stall %.1f ms (aim: none "
        "over 50 ms) -> %s\n",
        probes.PercentileMs(50), probes.PercentileMs(99), probes.MaxMs(), Ms(worstShown),
        worstShown <= 2'000'000'000 ? "met" : "missed", Ms(worstStall),
        worstStall <= 50'000'000 ? "met" : "missed");
    body << summary;
    pondwick::bench::WriteResultsSection("Burst of 100 joins", body.str());
    return 0;
}
