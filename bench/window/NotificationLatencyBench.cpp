// How long a notification of the wireless service takes to reach the window: from the request that makes the
// real service process send a state change, through its socket, the client library's reader and delivery
// threads, the manager, the sink and the posted message, to the window: both when the message reaches its
// WindowProc and when the window's handler has returned. Measured side by side, in one run, with a bare round
// trip over a Unix socket pair between two threads and with a request round trip to the same service.
#include "WindowBench.h"
#include "common/SideBySide.h"

#include <cstdio>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using pondwick::bench::BenchDlg;
using pondwick::bench::Distribution;
using pondwick::bench::NowNs;

constexpr int kEventsPerRepetition = 2000;
constexpr int kRepetitions = 6;

// Idle to active and back: the window only turns its indicator, so the path itself is what is measured.
constexpr char kToActive[] = "RAW 0x80 0x1000 010000000200000011000000";
constexpr char kToIdle[] = "RAW 0x80 0x1000 020000000100000011000000";
// The event message the service sends for either, so that the bare round trip carries as many bytes.
constexpr char kEventText[] = "<3>HNWK-NOTIFY 0x80 0x1000 010000000200000011000000";

BenchDlg* g_dialog = nullptr;
pondwick::bench::SimMachine* g_machine = nullptr;
// Each case's samples over all repetitions; the driver thread only.
std::vector<std::int64_t> g_bare;
std::vector<std::int64_t> g_bareProcesses;
std::vector<std::int64_t> g_ping;
std::vector<std::int64_t> g_arrival; // request to the message reaching WindowProc
std::vector<std::int64_t> g_handled; // request to the window's handler having returned

void BM_BareSocketRoundTrip(benchmark::State& state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::thread echo([fd = fds[1]] {
        char buffer[256];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0 || send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                return;
            }
        }
    });
    char buffer[256];
    for (auto _ : state) {
        const std::int64_t start = NowNs();
        if (send(fds[0], kEventText, sizeof kEventText - 1, MSG_NOSIGNAL) < 0 ||
            recv(fds[0], buffer, sizeof buffer, 0) <= 0) {
            state.SkipWithError("the echo failed");
            break;
        }
        const std::int64_t took = NowNs() - start;
        g_bare.push_back(took);
        state.SetIterationTime(static_cast<double>(took) / 1e9);
    }
    shutdown(fds[0], SHUT_RDWR);
    echo.join();
    close(fds[0]);
    close(fds[1]);
}
BENCHMARK(BM_BareSocketRoundTrip)
    ->UseManualTime()
    ->Iterations(kEventsPerRepetition)
    ->Repetitions(kRepetitions);

// The same between two processes, as between the service and the program.
void BM_BareSocketRoundTripBetweenProcesses(benchmark::State& state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls in the child of a threaded process. Its copy of the other end must go,
        // or the parent's close would never end the echo.
        close(fds[0]);
        char buffer[256];
        for (;;) {
            const ssize_t n = recv(fds[1], buffer, sizeof buffer, 0);
            if (n <= 0 || send(fds[1], buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                _exit(0);
            }
        }
    }
    close(fds[1]);
    char buffer[256];
    for (auto _ : state) {
        const std::int64_t start = NowNs();
        if (child < 0 || send(fds[0], kEventText, sizeof kEventText - 1, MSG_NOSIGNAL) < 0 ||
            recv(fds[0], buffer, sizeof buffer, 0) <= 0) {
            state.SkipWithError("the echo failed");
            break;
        }
        const std::int64_t took = NowNs() - start;
        g_bareProcesses.push_back(took);
        state.SetIterationTime(static_cast<double>(took) / 1e9);
    }
    close(fds[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
}
BENCHMARK(BM_BareSocketRoundTripBetweenProcesses)
    ->UseManualTime()
    ->Iterations(kEventsPerRepetition)
    ->Repetitions(kRepetitions);

// A request and its reply with the service process: the service's own share of the path, for reference.
void BM_ServicePing(benchmark::State& state) {
    for (auto _ : state) {
        const std::int64_t start = NowNs();
        if (g_machine->Request("PING") != "PONG") {
            state.SkipWithError("the service did not answer");
            break;
        }
        const std::int64_t took = NowNs() - start;
        g_ping.push_back(took);
        state.SetIterationTime(static_cast<double>(took) / 1e9);
    }
}
BENCHMARK(BM_ServicePing)->UseManualTime()->Iterations(kEventsPerRepetition)->Repetitions(kRepetitions);

// Timed from just before the request leaves this thread, so the request's own trip to the service counts
// against the notification: the figure can only be too high, never too low.
void BM_NotificationToWindow(benchmark::State& state) {
    bool toActive = true;
    for (auto _ : state) {
        std::size_t before = 0;
        {
            std::lock_guard lock(g_dialog->m_mutex);
            before = g_dialog->eventHandledNs.size();
        }
        const std::int64_t start = NowNs();
        if (g_machine->Request(toActive ? kToActive : kToIdle) != "OK") {
            state.SkipWithError("the service refused the notification");
            break;
        }
        toActive = !toActive;
        std::int64_t arrived = 0;
        std::int64_t handled = 0;
        // Both times of a message are written together, once its handler has returned.
        const bool done = g_dialog->WaitUntil(
            [&] {
                if (g_dialog->eventHandledNs.size() <= before) {
                    return false;
                }
                arrived = g_dialog->eventMessageNs[before];
                handled = g_dialog->eventHandledNs[before];
                return true;
            },
            std::chrono::seconds(10));
        if (!done) {
            state.SkipWithError("the window never handled the notification");
            break;
        }
        g_arrival.push_back(arrived - start);
        g_handled.push_back(handled - start);
        state.SetIterationTime(static_cast<double>(handled - start) / 1e9);
    }
}
BENCHMARK(BM_NotificationToWindow)
    ->UseManualTime()
    ->Iterations(kEventsPerRepetition)
    ->Repetitions(kRepetitions);

std::string Row(const char* name, const Distribution& d) {
    char line[200];
    std::snprintf(line, sizeof line, "%-34s %7zu %9.3f %9.3f %9.3f %9.3f\n", name, d.Count(),
                  d.PercentileMs(50), d.PercentileMs(99), d.PercentileMs(99.9), d.MaxMs());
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
    BenchDlg dialog;
    g_dialog = &dialog;
    pondwick::bench::RatioReporter reporter;
    const int boxes = pondwick::bench::RunWithWindow(dialog, [&] {
        // The window has drained what its start-up brought before the first sample.
        dialog.WaitUntil([] { return false; }, std::chrono::milliseconds(300));
        benchmark::RunSpecifiedBenchmarks(&reporter);
    });
    benchmark::Shutdown();
    if (boxes != 0) {
        std::fprintf(stderr, "the window %s\n", boxes < 0 ? "did not open" : "showed error boxes");
        return 1;
    }

    const Distribution bare(g_bare);
    const Distribution bareProcesses(g_bareProcesses);
    const Distribution ping(g_ping);
    const Distribution arrival(g_arrival);
    const Distribution notification(g_handled);
    std::ostringstream body;
    body << pondwick::bench::RunConditions();
    body << "From the request that makes the service process send a state change to the posted message's "
            "arrival "
            "at the window's WindowProc,\nand to the return of the window's handler "
            "(service -> socket -> reader thread -> delivery thread -> manager -> sink -> "
            "posted message -> window thread),\nagainst a bare SOCK_SEQPACKET round trip between two threads "
            "(and two processes); "
            "the cases take turns in "
         << kRepetitions << " repetitions of " << kEventsPerRepetition << " events.\n\n";
    body << "case                               samples   p50 ms    p99 ms  p99.9 ms    max ms\n";
    body << Row("bare socket-pair round trip", bare);
    body << Row("bare round trip between processes", bareProcesses);
    body << Row("request round trip to the service", ping);
    body << Row("notification, at WindowProc", arrival);
    body << Row("notification, handled", notification);
    const auto ratio = [](const Distribution& measured, const Distribution& reference, double p) {
        return reference.PercentileMs(p) > 0 ? measured.PercentileMs(p) / reference.PercentileMs(p) : 0.0;
    };
    char ratios[800];
    const double p99Ratio = ratio(notification, bare, 99);
    std::snprintf(
        ratios, sizeof ratios,
        "\nhandled / bare round trip between threads: p50 %.1fx, p99 %.1fx (aim: p99 within 10x) -> %s"
        "\nhandled / bare round trip between processes: p50 %.1fx, p99 %.1fx"
        "\narrival / bare round trip between threads: p50 %.1fx, p99 %.1fx"
        "\narrival / bare round trip between processes: p50 %.1fx, p99 %.1fx\n",
        ratio(notification, bare, 50), p99Ratio, p99Ratio > 0 && p99Ratio <= 10.0 ? "met" : "missed",
        ratio(notification, bareProcesses, 50), ratio(notification, bareProcesses, 99),
        ratio(arrival, bare, 50), ratio(arrival, bare, 99), ratio(arrival, bareProcesses, 50),
        ratio(arrival, bareProcesses, 99));
    body << ratios;
    pondwick::bench::WriteResultsSection("Notification latency", body.str());
    return 0;
}
