// Stop pressed with ten clients whose addresses are never found, against Stop with none, side by side in one
// run over the real service process and console tools. A probe is posted to the window every millisecond
// with the time it was posted; the spans in which probes waited more than 5 ms, joined, are the time the
// window did not answer from the press until it is idle again. Stop itself pauses the window for a second
// after a success by design; what the clients add comes after it, when their leaving is handled.
#include "WindowBench.h"
#include "common/SideBySide.h"
#include "platform/ui/message.h"
#include "res/resource.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

#include <benchmark/benchmark.h>

namespace {

using pondwick::bench::BenchDlg;
using pondwick::bench::NowNs;

constexpr int kRepetitions = 7;
constexpr std::int64_t kStalledNs = 5'000'000;

BenchDlg* g_dialog = nullptr;
pondwick::bench::SimMachine* g_machine = nullptr;

struct Press {
    int clients = 0;
    std::int64_t blockedNs = 0;      // the window did not answer, in all
    std::int64_t longestNs = 0;      // the longest single stall
    std::int64_t pressHandlerNs = 0; // the stop press itself (its stop and its pause)
    std::int64_t leavingNs = 0;      // the longest notification message after it (the clients' leaving)
};
std::vector<Press> g_presses; // the driver thread only

std::string Mac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "02-D0-00-00-00-%02X", n & 0xFF);
    return text;
}

// The joined length of the spans [posted, handled] of the probes that waited longer than kStalledNs.
std::pair<std::int64_t, std::int64_t> Blocked(const std::vector<std::int64_t>& posted,
                                              const std::vector<std::int64_t>& delay) {
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (std::size_t i = 0; i < posted.size(); ++i) {
        if (delay[i] > kStalledNs) {
            spans.emplace_back(posted[i], posted[i] + delay[i]);
        }
    }
    std::sort(spans.begin(), spans.end());
    std::int64_t total = 0;
    std::int64_t longest = 0;
    std::int64_t from = 0;
    std::int64_t to = -1;
    for (const auto& [begin, end] : spans) {
        if (begin > to) {
            total += std::max<std::int64_t>(0, to - from);
            longest = std::max(longest, to - from);
            from = begin;
        }
        to = std::max(to, end);
    }
    total += std::max<std::int64_t>(0, to - from);
    longest = std::max(longest, to - from);
    return {total, longest};
}

bool RunPress(Press& press) {
    if (!pondwick::bench::StartNetwork(*g_machine, *g_dialog)) {
        return false;
    }
    for (int n = 0; n < press.clients; ++n) {
        if (g_machine->Request("JOIN " + Mac(n)) != "OK") {
            return false;
        }
    }
    const auto listed = [&] { return static_cast<int>(g_dialog->rows.size()) == press.clients; };
    if (!g_dialog->WaitUntil(listed, std::chrono::seconds(10))) {
        return false;
    }
    // Every notification of the start and the joins reaches the window before the press does.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::size_t eventsBefore = 0;
    {
        std::lock_guard lock(g_dialog->m_mutex);
        g_dialog->probeDelayNs.clear();
        g_dialog->probePostedNs.clear();
        g_dialog->recordProbes = true;
        eventsBefore = g_dialog->eventHandledNs.size();
    }
    std::atomic<bool> probing{true};
    const HWND window = g_dialog->Window();
    std::thread prober([&] {
        while (probing.load()) {
            PostMessageW(window, pondwick::bench::WM_BENCH_PROBE, 0, static_cast<LPARAM>(NowNs()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Let the prober run before the press, so that the first stall is measured from its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_BTN_STOP, BN_CLICKED), 0);
    const auto idle = [&] {
        return g_dialog->eventHandledNs.size() > eventsBefore && g_dialog->rows.empty();
    };
    const bool settled = g_dialog->WaitUntil(idle, std::chrono::seconds(30));
    // The window answers probes again once it is idle; a few more show that it does.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    probing.store(false);
    prober.join();
    std::lock_guard lock(g_dialog->m_mutex);
    g_dialog->recordProbes = false;
    const auto [blocked, longest] = Blocked(g_dialog->probePostedNs, g_dialog->probeDelayNs);
    press.blockedNs = blocked;
    press.longestNs = longest;
    for (std::size_t i = eventsBefore; i < g_dialog->eventHandlingNs.size(); ++i) {
        press.leavingNs = std::max(press.leavingNs, g_dialog->eventHandlingNs[i]);
    }
    return settled;
}

void BM_Stop(benchmark::State& state) {
    for (auto _ : state) {
        Press press;
        press.clients = static_cast<int>(state.range(0));
        if (!RunPress(press)) {
            state.SkipWithError("a stop did not settle");
            break;
        }
        g_presses.push_back(press);
        state.SetIterationTime(static_cast<double>(press.blockedNs) / 1e9);
    }
}
BENCHMARK(BM_Stop)->Arg(0)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double Ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRepetitions);
    args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    if (!pondwick::bench::InitializeInterleaved(count, args.data())) {
        return 1;
    }
    pondwick::bench::SimMachine machine;
    if (!machine.Ready()) {
        return 1;
    }
    g_machine = &machine;
    BenchDlg dialog;
    g_dialog = &dialog;
    pondwick::bench::RatioReporter reporter;
    const int boxes =
        pondwick::bench::RunWithWindow(dialog, [&] { benchmark::RunSpecifiedBenchmarks(&reporter); });
    benchmark::Shutdown();
    if (boxes != 0) {
        std::fprintf(stderr, "the window did not open or showed error boxes\n");
        return 1;
    }

    std::ostringstream body;
    body << pondwick::bench::RunConditions();
    body
        << "Stop pressed with N clients joined that never get an address (their resolvers poll on), the two "
           "cases taking turns. A probe is posted to the window every 1 ms; the spans in which probes waited "
           "more than 5 ms, joined, are the time the window did not answer, from the press until it has "
           "handled "
           "the stop's notifications and shows no rows.\n\n";
    body << "clients  not answering ms  longest stall ms  clients' leaving handled in ms\n";
    std::map<int, std::vector<double>> blocked;
    std::map<int, std::vector<double>> leaving;
    for (const Press& p : g_presses) {
        char line[160];
        std::snprintf(line, sizeof line, "%7d %17.1f %17.1f %31.1f\n", p.clients, Ms(p.blockedNs),
                      Ms(p.longestNs), Ms(p.leavingNs));
        body << line;
        blocked[p.clients].push_back(Ms(p.blockedNs));
        leaving[p.clients].push_back(Ms(p.leavingNs));
    }
    const double none = Median(blocked[0]);
    const double ten = Median(blocked[10]);
    char summary[400];
    std::snprintf(
        summary, sizeof summary,
        "\nmedians: not answering %.1f ms with 10 clients against %.1f ms with none: %+.1f ms, %.2fx "
        "(aim: within 100 ms) -> %s; the leaving of the clients %.1f ms against %.1f ms\n",
        ten, none, ten - none, none > 0 ? ten / none : 0.0, ten - none <= 100.0 ? "met" : "missed",
        Median(leaving[10]), Median(leaving[0]));
    body << summary;
    pondwick::bench::WriteResultsSection("Stop with clients", body.str());
    return 0;
}
