/*
 * Supplies the window benchmarks with steady-clock and thread-CPU readings, a subclass of the real
 * main window that timestamps messages, a runner pairing a driver thread with the window's modal
 * loop, percentiles, and section-wise rewriting of the results file. The window thread's hooks
 * append to vectors and the row map under m_mutex, then wake m_changed. Driver-side waits such as
 * WaitUntil and StartNetwork re-check their predicates under that same lock. RunWithWindow must
 * wrap everything else, since probes and notifications are only handled while its modal loop
 * pumps.
 */
#include "WindowBench.h"

#include "platform/net/sockets.h"
#include "platform/os/codepage.h"
#include "platform/process/process.h"
#include "platform/ui/message.h"
#include "platform/ui/testing.h"
#include "res/Resources.h"
#include "support/BoxRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace pondwick::bench {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Joins the thread CPU clock's seconds and nanoseconds into one count, e.g. 2 s and 500 ns give
// 2'000'000'500.
std::int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The predicate form checks `done` before waiting and after every wakeup, so a change made before
// the call is not missed; it returns false only when `done` is still false at the limit.
bool BenchDlg::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, done);
}

LRESULT BenchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before any lock is taken, so a probe's delay counts only its time in the queue, not
    // contention on m_mutex.
    const std::int64_t arrived = NowNs();
    if (message == WM_BENCH_PROBE) {
        std::lock_guard lock(m_mutex);
        if (recordProbes) {
            // Delay is arrival minus the posting time carried in lParam; both come from the shared
            // steady clock.
            probeDelayNs.push_back(arrived - static_cast<std::int64_t>(lParam));
            probePostedNs.push_back(static_cast<std::int64_t>(lParam));
        }
        return 0;
    }
    if (message == WM_HOSTED_NETWORK_EVENT || message == WM_TIMER) {
        {
            std::lock_guard lock(m_mutex);
            (message == WM_TIMER ? timerNs : eventMessageNs).push_back(arrived);
        }
        // Processor time is taken around the base handler only, so it can be set against the wall
        // time handled - arrived.
        const std::int64_t cpuBefore = ThreadCpuNs();
        const LRESULT result = CPondwickDlg::WindowProc(message, wParam, lParam);
        const std::int64_t cpu = ThreadCpuNs() - cpuBefore;
        const std::int64_t handled = NowNs();
        {
            std::lock_guard lock(m_mutex);
            (message == WM_TIMER ? timerHandlingNs : eventHandlingNs).push_back(handled - arrived);
            if (message == WM_HOSTED_NETWORK_EVENT) {
                eventHandledNs.push_back(handled);
                eventCpuNs.push_back(cpu);
            }
        }
        // Runs after the lock above is released but before the wakeup, so a waiter sees the rows
        // as this message left them.
        NoteRows(arrived, handled);
        m_changed.notify_all();
        return result;
    }
    return CPondwickDlg::WindowProc(message, wParam, lParam);
}

// Keeps only the first moment each cell became non-empty; later changes to a filled cell are
// ignored.
void BenchDlg::NoteRows(std::int64_t messageNs, std::int64_t nowNs) {
    std::set<WString> present;
    const int count = m_ListClients.GetItemCount();
    std::lock_guard lock(m_mutex);
    for (int index = 0; index < count; ++index) {
        const WString mac = m_ListClients.GetItemText(index, 0);
        present.insert(mac);
        auto [it, added] = rows.try_emplace(mac);
        Row& row = it->second;
        if (added) {
            row.shownNs = nowNs;
        }
        if (row.ip.empty()) {
            if (WString ip = m_ListClients.GetItemText(index, 1); !ip.empty()) {
                row.ip = std::move(ip);
                row.ipNs = nowNs;
                row.ipTickNs = messageNs;
            }
        }
        if (row.host.empty()) {
            if (WString host = m_ListClients.GetItemText(index, 2); !host.empty()) {
                row.host = std::move(host);
                row.hostNs = nowNs;
                row.hostTickNs = messageNs;
            }
        }
    }
    // Rows no longer listed are dropped, so an empty map means the list shows no clients.
    std::erase_if(rows, [&](const auto& entry) { return present.count(entry.first) == 0; });
}

bool StartNetwork(SimMachine& machine, BenchDlg& dialog) {
    std::size_t before = 0;
    {
        std::lock_guard lock(dialog.m_mutex);
        // Counting before START means the wait ends only on a notification that arrives after the
        // request.
        before = dialog.eventMessageNs.size();
    }
    return machine.Request("START") == "OK" &&
           dialog.WaitUntil([&] { return dialog.eventMessageNs.size() > before; }, std::chrono::seconds(10));
}

int RunWithWindow(BenchDlg& dialog, const std::function<void()>& driver) {
    ui::test::StartToolkit(res::Module());
    test::BoxRecorder boxes;
    // As the application does around its window: the resolvers' lookups need the socket library.
    WSADATA sockets{};
    WSAStartup(MAKEWORD(2, 0), &sockets);
    bool opened = false;
    std::thread driving;
    // Runs once the window is up; the driver posts WM_CLOSE when done, which ends the modal loop
    // and lets the join below return.
    ui::test::RunModalUntilEnded(dialog, [&] {
        opened = true;
        const HWND window = dialog.Window();
        driving = std::thread([&driver, window] {
            driver();
            PostMessageW(window, WM_CLOSE, 0, 0);
        });
    });
    if (driving.joinable()) {
        driving.join();
    }
    WSACleanup();
    for (const WString& text : boxes.Texts()) {
        std::fprintf(stderr, "error box: %s\n", os::Utf16ToUtf8(text).c_str());
    }
    // If the window never opened, no driver thread was started and the result is -1.
    return opened ? static_cast<int>(boxes.boxes.size()) : -1;
}

Distribution::Distribution(std::vector<std::int64_t> samples) : sorted(std::move(samples)) {
    std::sort(sorted.begin(), sorted.end());
}

double Distribution::PercentileMs(double p) const {
    if (sorted.empty()) {
        return 0.0;
    }
    // Nearest rank: the smallest sample with at least p percent of the samples at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    // Rank 0 (p = 0) is raised to 1, e.g. p = 50 over 5 samples gives ceil(2.5) = 3, so index 2.
    const std::size_t index = std::clamp<std::size_t>(rank, 1, sorted.size()) - 1;
    return static_cast<double>(sorted[index]) / 1e6;
}

double Distribution::MaxMs() const {
    return sorted.empty() ? 0.0 : static_cast<double>(sorted.back()) / 1e6;
}

void WriteResultsSection(const std::string& title, const std::string& body) {
    const char* overridden = std::getenv("PONDWICK_BENCH_RESULTS");
    // An empty PONDWICK_BENCH_RESULTS is treated like an unset one.
    const std::string path = overridden != nullptr && *overridden ? overridden : PONDWICK_BENCH_RESULTS_FILE;
    const std::string heading = "## " + title;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool found = false;
    if (std::ifstream in(path); in) {
        std::string line;
        int part = 0; // 0 before the section, 1 inside it, 2 after it
        while (std::getline(in, line)) {
            if (part == 0 && line == heading) {
                part = 1;
                found = true;
                continue;
            }
            // Switching before the push keeps the next section's heading in `after`; the old body
            // lines are dropped.
            if (part == 1 && line.rfind("## ", 0) == 0) {
                part = 2;
            }
            if (part == 0) {
                before.push_back(line);
            } else if (part == 2) {
                after.push_back(line);
            }
        }
    }
    // The file header is only written for a missing or empty file, not when the section was its
    // first line.
    if (before.empty() && !found) {
        before = {"# Window latency benchmarks", "",
                  "Written by the benchmarks in bench/window/ (each replaces its own section; notes are in "
                  "bench/NOTES.md).",
                  ""};
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : before) {
        out << line << '\n';
    }
    out << heading << '\n' << body;
    // Guarantees a line break after the body so the blank separator line stands on its own.
    if (!body.empty() && body.back() != '\n') {
        out << '\n';
    }
    out << '\n';
    for (const std::string& line : after) {
        out << line << '\n';
    }
    std::printf("\n%s\n%s\n(written to %s)\n", heading.c_str(), body.c_str(), path.c_str());
}

} // namespace pondwick::bench
