// The program's side of the Linux join benchmark (bench/linux/join.sh): the real main window offscreen, as a
// client of the real pondwick-hostd named by PONDWICK_HOSTD_SOCKET (with PONDWICK_ENVIRONMENT=linux), and
// the times at which each device's row shows its MAC, IP address and host name. It only watches: the script
// starts the hosted network and drives the devices. The times are the wall clock, as the supplicant's log and
// the shell's $EPOCHREALTIME give theirs, so the script can set them side by side.
//
// Standard output, one line each, flushed at once:
//   ready
//   shown <MAC> <t>                                      the row appeared
//   gone <MAC> <t>                                       the row went
//   row <MAC> <IP> <NAME> <complete> <tick> <named> <arp> <lookup> <sleeps>
//       complete: the handling of the message that completed the row had ended
//       tick:     that message's arrival (a list refresh, as designed)
//       named:    the end of the reverse lookup that found the name (the resolver stores it at once)
//       arp:      start-end of the "arp -a" run of the resolver's last cycle
//       lookup:   start-end of that lookup
//       sleeps:   start-end,... of the resolver's 500 ms sleeps ("-" when none)
// Times are seconds with microseconds. The window closes when a line comes on standard input, or it ends.
#include "WindowBench.h"
#include "clients/RunConsoleCommand.h"
#include "clients/WlanDevice.h"
#include "platform/net/sockets.h"
#include "platform/os/codepage.h"
#include "platform/os/thread.h"
#include "platform/process/process.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using pondwick::bench::BenchDlg;
using pondwick::bench::NowNs;

struct Interval {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// What the resolvers did, by thread, on the steady clock.
struct ResolverLog {
    std::mutex mutex;
    std::map<std::thread::id, std::vector<Interval>> sleeps; // guarded by mutex
    std::map<std::thread::id, Interval> lastArp;             // guarded by mutex
    struct Lookup {
        std::thread::id thread;
        Interval when;
    };
    std::map<std::string, Lookup> namedLookups; // guarded by mutex; by IP, the lookups that found a name
};
ResolverLog g_log;

// The wall clock less the steady clock, taken once: the window's times are on the steady clock.
std::int64_t g_wallOffsetNs = 0;

std::string Wall(std::int64_t steadyNs) {
    const std::int64_t wall = steadyNs + g_wallOffsetNs;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(wall / 1'000'000'000),
                  static_cast<long long>(wall % 1'000'000'000 / 1000));
    return text;
}

std::string Span(const Interval& interval) {
    return Wall(interval.begin) + "-" + Wall(interval.end);
}

CResolverHooks TimedHooks() {
    CResolverHooks hooks;
    hooks.sleep = [](DWORD milliseconds) {
        const std::int64_t begin = NowNs();
        Sleep(milliseconds);
        const std::int64_t end = NowNs();
        std::lock_guard lock(g_log.mutex);
        g_log.sleeps[std::this_thread::get_id()].push_back({begin, end});
    };
    hooks.runCommand = [](LPCWSTR commandLine, std::string* output) {
        const std::int64_t begin = NowNs();
        const bool ran = RunConsoleCommand(commandLine, output);
        const std::int64_t end = NowNs();
        if (output != nullptr) {
            std::lock_guard lock(g_log.mutex);
            g_log.lastArp[std::this_thread::get_id()] = {begin, end};
        }
        return ran;
    };
    hooks.lookupAddress = [](const char* address, int length, int type) {
        const std::int64_t begin = NowNs();
        HOSTENT* host = gethostbyaddr(address, length, type);
        const std::int64_t end = NowNs();
        if (host != nullptr && host->h_name != nullptr && *host->h_name != '\0' && length == 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(address);
            char ip[20];
            std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
            std::lock_guard lock(g_log.mutex);
            g_log.namedLookups[ip] = {std::this_thread::get_id(), {begin, end}};
        }
        return host;
    };
    return hooks;
}

std::string Narrow(const WString& text) {
    return pondwick::os::Utf16ToUtf8(text);
}

// The line of a complete row; empty while the resolver's part of it is not known yet.
std::string RowLine(const std::string& mac, const BenchDlg::Row& row) {
    const std::string ip = Narrow(row.ip);
    std::lock_guard lock(g_log.mutex);
    const auto named = g_log.namedLookups.find(ip);
    if (named == g_log.namedLookups.end()) {
        return {};
    }
    const std::thread::id thread = named->second.thread;
    std::string sleeps;
    // A thread's id may be reused by a later resolver: only this device's time counts.
    for (const Interval& sleep : g_log.sleeps[thread]) {
        if (sleep.begin >= row.shownNs && sleep.end <= row.hostNs) {
            if (!sleeps.empty()) {
                sleeps += ',';
            }
            sleeps += Span(sleep);
        }
    }
    const std::int64_t complete = std::max(row.ipNs, row.hostNs);
    const std::int64_t tick = row.hostNs >= row.ipNs ? row.hostTickNs : row.ipTickNs;
    std::string line = "row " + mac + " " + ip + " " + Narrow(row.host) + " " + Wall(complete) + " " +
                       Wall(tick) + " " + Wall(named->second.when.end) + " " + Span(g_log.lastArp[thread]) +
                       " " + Span(named->second.when) + " " + (sleeps.empty() ? "-" : sleeps);
    g_log.namedLookups.erase(named);
    return line;
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Anything to read, or the end of the input.
bool StopAsked() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

// Reports the rows as they change until a stop is asked. The driver thread.
void Watch(BenchDlg& dialog) {
    std::map<WString, BenchDlg::Row> seen; // the rows as last reported
    std::set<WString> complete;            // rows whose line has been written
    Say("ready");
    while (!StopAsked()) {
        std::map<WString, BenchDlg::Row> now;
        dialog.WaitUntil(
            [&] {
                for (const auto& [mac, row] : dialog.rows) {
                    const auto it = seen.find(mac);
                    if (it == seen.end() || (!row.host.empty() && complete.count(mac) == 0)) {
                        return true;
                    }
                }
                return dialog.rows.size() != seen.size();
            },
            std::chrono::milliseconds(100));
        {
            std::lock_guard lock(dialog.m_mutex);
            now = dialog.rows;
        }
        for (const auto& [mac, row] : now) {
            if (seen.count(mac) == 0) {
                Say("shown " + Narrow(mac) + " " + Wall(row.shownNs));
            }
            if (!row.host.empty() && !row.ip.empty() && complete.count(mac) == 0) {
                if (const std::string line = RowLine(Narrow(mac), row); !line.empty()) {
                    Say(line);
                    complete.insert(mac);
                }
            }
        }
        for (const auto& [mac, row] : seen) {
            if (now.count(mac) == 0) {
                Say("gone " + Narrow(mac) + " " + Wall(NowNs()));
                complete.erase(mac);
            }
        }
        seen = std::move(now);
    }
}

} // namespace

int main() {
    // The user's own settings and policies stay out of it; the machine is the one the environment names.
    pondwick::test::IsolatedSettings settings;
    // Like the windowed program: the tools' output goes only into the pipes that read it, and the tools are
    // the build's.
    pondwick::process::ActAsWindowedProgram();
    pondwick::process::PutFolderFirstOnSearchPath(pondwick::os::Utf8ToUtf16(PONDWICK_TOOLS_DIR));
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    g_wallOffsetNs = static_cast<std::int64_t>(wall.tv_sec) * 1'000'000'000 + wall.tv_nsec - NowNs();
    CWlanDevice::SetHooksForNewDevices(TimedHooks());

    BenchDlg dialog;
    const int boxes = pondwick::bench::RunWithWindow(dialog, [&] { Watch(dialog); });
    CWlanDevice::SetHooksForNewDevices({});
    if (boxes != 0) {
        std::fprintf(stderr, "the window did not open or showed error boxes\n");
        return 1;
    }
    return 0;
}
