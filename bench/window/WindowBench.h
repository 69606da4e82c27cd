// What the window benchmarks share: a private simulated machine with a real wireless service process, the
// real main window offscreen with timestamps taken around its messages, percentiles, and the results file.
// The benchmarks run on a driver thread while the window's own modal loop runs on the main thread.
#pragma once

#include "app/PondwickDlg.h"
#include "common/SideBySide.h"
#include "common/SimMachine.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pondwick::bench {

using Clock = std::chrono::steady_clock;

// Nanoseconds on the steady clock, which every thread and process of the machine shares.
std::int64_t NowNs();
// The processor time the calling thread has used, in nanoseconds.
std::int64_t ThreadCpuNs();

// A probe the driver posts to the window: its LPARAM is the time it was posted.
inline constexpr UINT WM_BENCH_PROBE = WM_APP + 0x20;

// The real main window; its subclass only looks at the messages it handles. Every hook runs on the window
// thread; what it records is guarded by m_mutex and announced through m_changed.
class BenchDlg : public CPondwickDlg {
public:
    struct Row {
        WString ip;
        WString host;
        std::int64_t shownNs = 0;  // when the row first showed (its MAC)
        std::int64_t ipNs = 0;     // when its IP cell first showed
        std::int64_t hostNs = 0;   // when its host-name cell first showed
        std::int64_t ipTickNs = 0; // when the timer message that filled the IP cell arrived
        std::int64_t hostTickNs = 0;
    };

    // Waits (handling nothing itself) until `done` holds under the lock or the time runs out. Any thread but
    // the window's.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::int64_t> eventMessageNs;  // guarded by m_mutex: arrival of each notification message
    std::vector<std::int64_t> eventHandledNs;  // guarded by m_mutex: when the handler of each one returned
    std::vector<std::int64_t> timerNs;         // guarded by m_mutex: arrival of each list refresh
    std::vector<std::int64_t> probeDelayNs;    // guarded by m_mutex: posting to handling of each probe
    std::vector<std::int64_t> probePostedNs;   // guarded by m_mutex: when each of those probes was posted
    std::vector<std::int64_t> eventHandlingNs; // guarded by m_mutex: how long each notification message took
    std::vector<std::int64_t> timerHandlingNs; // guarded by m_mutex: how long each list refresh took
    std::vector<std::int64_t> eventCpuNs; // guarded by m_mutex: the window thread's processor time in each
    std::map<WString, Row> rows;          // guarded by m_mutex: by MAC text, while the row lives
    bool recordProbes = false;            // guarded by m_mutex

    HWND Window() const { return m_hWnd; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Reads the list after a message that may have changed it. Window thread.
    void NoteRows(std::int64_t messageNs, std::int64_t nowNs);
};

// Starts the toolkit, opens the window over the machine and runs `driver` on a thread of its own while the
// window's modal loop runs on this thread; closes the window when the driver returns. Message boxes are
// answered with OK and counted. Returns the number of boxes, or -1 when the window did not open.
int RunWithWindow(BenchDlg& dialog, const std::function<void()>& driver);

// Starts the hosted network through the service and waits until the window has handled the notification
// that followed. Any thread but the window's.
bool StartNetwork(SimMachine& machine, BenchDlg& dialog);

// Sorted samples in nanoseconds and their percentiles.
struct Distribution {
    explicit Distribution(std::vector<std::int64_t> samples);
    // `p` from 0 to 100; 0 when empty.
    double PercentileMs(double p) const;
    double MaxMs() const;
    std::size_t Count() const { return sorted.size(); }
    std::vector<std::int64_t> sorted;
};

// Replaces the section that starts with the line `## title` in the results file (bench/results/window.txt of
// the source tree unless PONDWICK_BENCH_RESULTS names another) with `body`, keeping the other sections.
// Prints the section too.
void WriteResultsSection(const std::string& title, const std::string& body);

} // namespace pondwick::bench
