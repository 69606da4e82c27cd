// From a simulated client joining (its ARP entry present) to its IP address and host name showing in the
// window's list, over the real service process and console tools. The design waits twice on purpose: the
// resolver sleeps 500 ms before each look at the ARP table, and the list is refreshed by a 500 ms timer. The
// overhead is what remains of the latency once both waits are taken out: the resolver's sleep, and the time
// a found address waited for the next refresh.
#include "WindowBench.h"
#include "common/SideBySide.h"
#include "platform/net/hostnames.h"

#include <cstdio>
#include <random>
#include <sstream>

#include <benchmark/benchmark.h>

namespace {

using pondwick::bench::BenchDlg;
using pondwick::bench::Distribution;
using pondwick::bench::NowNs;

constexpr int kBatches = 40;
constexpr int kBatchSize = 5;
constexpr std::int64_t kResolverSleepNs = 500'000'000;
constexpr std::int64_t kRefreshNs = 500'000'000;

// The platform's own source of host names, with the times each lookup began (the resolver has just stored
// the address it found) and ended (the name is about to be stored).
class TimedNames final : public pondwick::net::HostNameSource {
public:
    struct Times {
        std::int64_t begun = 0;
        std::int64_t ended = 0;
    };

    explicit TimedNames(std::shared_ptr<HostNameSource> inner) : m_inner(std::move(inner)) {}

    bool LookUp(const BYTE (&address)[4], std::string* name) override {
        const std::int64_t begun = NowNs();
        const bool found = m_inner->LookUp(address, name);
        const std::int64_t ended = NowNs();
        char ip[20];
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
        std::lock_guard lock(m_mutex);
        if (found && !name->empty()) {
            m_times[ip] = {begun, ended};
        }
        return found;
    }

    Times Take(const std::string& ip) {
        std::lock_guard lock(m_mutex);
        const auto it = m_times.find(ip);
        if (it == m_times.end()) {
            return {};
        }
        const Times times = it->second;
        m_times.erase(it);
        return times;
    }

private:
    const std::shared_ptr<HostNameSource> m_inner;
    std::mutex m_mutex;
    std::map<std::string, Times> m_times; // guarded by m_mutex; by IP address
};

BenchDlg* g_dialog = nullptr;
pondwick::bench::SimMachine* g_machine = nullptr;
std::shared_ptr<TimedNames> g_names;

struct Samples {
    std::vector<std::int64_t> toRow, toIp, toHost, resolverBeyondSleep, refreshWait, overheadIp, overheadHost;
};
Samples g_samples; // the driver thread only

std::string Mac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "02-B0-00-00-%02X-%02X", (n >> 8) & 0xFF, n & 0xFF);
    return text;
}

std::string Ip(int n) {
    return "192.168." + std::to_string(137 + n / 200) + "." + std::to_string(20 + n % 200);
}

WString Wide(const std::string& text) {
    return WString(text.begin(), text.end());
}

// One batch: its clients join one after the other, then all leave once every row is complete. False when
// the service refused or the window never completed the rows.
bool RunBatch(int first, std::mt19937& random) {
    // A random moment in the refresh period, so that the samples do not all fall on one phase of the timer.
    g_dialog->WaitUntil([] { return false; }, std::chrono::milliseconds(random() % 500));
    std::vector<std::int64_t> joined;
    for (int n = first; n < first + kBatchSize; ++n) {
        joined.push_back(NowNs());
        const std::string reply =
            g_machine->Request("JOIN " + Mac(n) + " ip=" + Ip(n) + " name=bench-" + std::to_string(n));
        if (reply != "OK") {
            std::fprintf(stderr, "join refused: %s\n", reply.c_str());
            return false;
        }
    }
    std::vector<BenchDlg::Row> rows;
    const bool complete = g_dialog->WaitUntil(
        [&] {
            rows.clear();
            for (int n = first; n < first + kBatchSize; ++n) {
                const auto it = g_dialog->rows.find(Wide(Mac(n)));
                if (it == g_dialog->rows.end() || it->second.host.empty()) {
                    return false;
                }
                rows.push_back(it->second);
            }
            return true;
        },
        std::chrono::seconds(20));
    if (!complete) {
        std::fprintf(stderr, "the rows of batch %d never completed\n", first / kBatchSize);
        std::lock_guard lock(g_dialog->m_mutex);
        for (const auto& [mac, row] : g_dialog->rows) {
            std::fprintf(stderr, "  %s ip=%s host=%s\n", std::string(mac.begin(), mac.end()).c_str(),
                         std::string(row.ip.begin(), row.ip.end()).c_str(),
                         std::string(row.host.begin(), row.host.end()).c_str());
        }
        return false;
    }
    for (int i = 0; i < kBatchSize; ++i) {
        const BenchDlg::Row& row = rows[i];
        const std::int64_t join = joined[i];
        const TimedNames::Times lookup = g_names->Take(Ip(first + i));
        if (lookup.begun == 0) {
            std::fprintf(stderr, "no lookup seen for %s\n", Ip(first + i).c_str());
            return false;
        }
        // A refresh that came between the address being stored and the lookup's start waited for nothing.
        const std::int64_t ipWait = std::max<std::int64_t>(0, row.ipTickNs - lookup.begun);
        const std::int64_t hostWait = std::max<std::int64_t>(0, row.hostTickNs - lookup.ended);
        g_samples.toRow.push_back(row.shownNs - join);
        g_samples.toIp.push_back(row.ipNs - join);
        g_samples.toHost.push_back(row.hostNs - join);
        g_samples.resolverBeyondSleep.push_back(lookup.begun - join - kResolverSleepNs);
        g_samples.refreshWait.push_back(ipWait);
        g_samples.overheadIp.push_back(row.ipNs - join - kResolverSleepNs - ipWait);
        g_samples.overheadHost.push_back(row.hostNs - join - kResolverSleepNs - hostWait);
    }
    for (int n = first; n < first + kBatchSize; ++n) {
        if (g_machine->Request("LEAVE " + Mac(n)) != "OK") {
            return false;
        }
    }
    return g_dialog->WaitUntil(
        [&] {
            for (int n = first; n < first + kBatchSize; ++n) {
                if (g_dialog->rows.count(Wide(Mac(n))) != 0) {
                    return false;
                }
            }
            return true;
        },
        std::chrono::seconds(20));
}

void BM_JoinToRow(benchmark::State& state) {
    std::mt19937 random(20261216);
    int next = 0;
    for (auto _ : state) {
        const std::int64_t start = NowNs();
        if (!RunBatch(next, random)) {
            state.SkipWithError("a batch failed");
            break;
        }
        next += kBatchSize;
        state.SetIterationTime(static_cast<double>(NowNs() - start) / 1e9);
    }
}
BENCHMARK(BM_JoinToRow)->UseManualTime()->Iterations(kBatches)->Unit(benchmark::kMillisecond);

std::string Row(const char* name, const std::vector<std::int64_t>& samples) {
    const Distribution d(samples);
    char line[200];
    std::snprintf(line, sizeof line, "%-46s %9.2f %9.2f %9.2f %9.2f\n", name, d.PercentileMs(0),
                  d.PercentileMs(50), d.PercentileMs(99), d.MaxMs());
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (!pondwick::bench::InitializeInterleaved(argc, argv)) {
        return 1;
    }
    pondwick::bench::SimMachine machine;
    if (!machine.Ready()) {
        return 1;
    }
    g_machine = &machine;
    // The entry is in the table from the join on, as for a client that has its address already.
    if (machine.Request("ARP_DELAY 0") != "OK") {
        return 1;
    }
    g_names = std::make_shared<TimedNames>(pondwick::net::DefaultHostNameSource());
    pondwick::net::SetHostNameSource(g_names);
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
    pondwick::net::SetHostNameSource(pondwick::net::DefaultHostNameSource());
    if (boxes != 0 || !started) {
        std::fprintf(stderr, "the window did not open, showed error boxes or never saw the start\n");
        return 1;
    }

    std::vector<std::int64_t> lateness;
    {
        std::lock_guard lock(dialog.m_mutex);
        for (std::size_t i = 1; i < dialog.timerNs.size(); ++i) {
            lateness.push_back(dialog.timerNs[i] - dialog.timerNs[i - 1] - kRefreshNs);
        }
    }
    std::ostringstream body;
    body << pondwick::bench::RunConditions();
    body << g_samples.toIp.size() << " joins in batches of " << kBatchSize
         << " (each batch starts at a random moment of the refresh period; its clients leave before the "
            "next).\n"
            "Overhead = latency - the resolver's 500 ms sleep - the time the found text waited for the next "
            "500 ms refresh.\n\n";
    body << "milliseconds                                         min       p50       p99       max\n";
    body << Row("join to MAC row", g_samples.toRow);
    body << Row("join to IP cell", g_samples.toIp);
    body << Row("join to host-name cell", g_samples.toHost);
    body << Row("resolver: join to IP found, beyond its sleep", g_samples.resolverBeyondSleep);
    body << Row("IP found to the refresh that shows it", g_samples.refreshWait);
    body << Row("refresh period beyond 500 ms", lateness);
    body << Row("overhead, IP cell", g_samples.overheadIp);
    body << Row("overhead, host-name cell", g_samples.overheadHost);
    const double p99 = Distribution(g_samples.overheadIp).PercentileMs(99);
    char verdict[128];
    std::snprintf(verdict, sizeof verdict, "\noverhead p99 (IP cell) %.2f ms (aim: under 10 ms) -> %s\n", p99,
                  p99 < 10.0 ? "met" : "missed");
    body << verdict;
    pondwick::bench::WriteResultsSection("Join to row", body.str());
    return 0;
}
