// Child programs: started with an argument vector (never a shell) and nothing else of the service's,
// recorded in pid files so that a later start can find them after a crash, and ended within bounds.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pondwick::hostd {

// The program's path: `configured` when set, else the first of the system folders that holds `name`.
// Empty when there is no such executable.
std::string FindProgram(const std::string& configured, const std::string& name);

// Starts `argv` (argv[0] a full path) with stdin on /dev/null and stdout on stderr. -1 when it cannot.
// The child starts clean: default signal dispositions, an empty signal mask, a minimal environment and no
// descriptor beyond 0-2.
pid_t Spawn(const std::vector<std::string>& argv);
// Runs `argv` to its end (bounded by `timeoutMs`, then killed); its exit status, or -1. `output` gets
// its stdout and stderr when given. Blocks.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, int timeoutMs = 10000);

// Whether `pid` runs (a zombie has ended).
bool IsRunning(pid_t pid);
// Reaps `pid` if it is our child and has ended. True when it has ended.
bool Reap(pid_t pid);
// Ends our child `pid`: SIGTERM, then SIGKILL after `graceMs`, and reaps it. A child that has not ended
// shortly after SIGKILL (stuck in the kernel) is left to be reaped by a later call instead of blocking.
// Blocks for a bounded time.
void Terminate(pid_t pid, int graceMs = 2000);

// Writes "<pid> <start time>": the start time (in clock ticks since boot) tells our process from a
// later one that got the same pid.
bool WritePidFile(const std::string& path, pid_t pid);
// The pid a pid file names (its first number); 0 when missing or unreadable.
pid_t ReadPidFile(const std::string& path);

// What EndRecorded found.
enum class Recorded {
    kNone,     // no pid file, or its process has ended
    kEnded,    // ours, and ended now
    kStranger, // the pid belongs to a process that is not ours: left alone
    kStuck,    // ours, but it did not end even after SIGKILL
};
enum class Announce { kQuiet, kLeftover };
// Ends the process that `pidFile` names, but only when it is provably ours: the start time recorded with
// the pid matches, or, when the file holds no start time (a program's own pid file), its command line
// names that very file (the runtime folder alone would not do: every program of ours names it, and a
// stale pid may have passed to another of them). It is checked and signalled through one pidfd, so that a pid
// reused in between is never signalled. `name` is for the log; kLeftover logs the end as a removal of a
// crashed run's leftover. Blocks for a bounded time.
Recorded EndRecorded(const std::string& pidFile, const char* name, Announce announce);

// While one lives (on the service's one thread), every Run and Terminate gets at most `step` and all of
// them end by `whole` after its creation: a stop, and the clean-up after one, must end within the service
// manager's stop limit even when a program hangs, so that the rest of the clean-up still runs. Once the
// whole limit is used up, Run runs nothing and Terminate goes straight to SIGKILL.
class StopLimits {
public:
    StopLimits(std::chrono::milliseconds step, std::chrono::milliseconds whole);
    ~StopLimits();
    StopLimits(const StopLimits&) = delete;
    StopLimits& operator=(const StopLimits&) = delete;

    // `ms` cut to the step and to what is left of the whole; never negative.
    int Cap(int ms) const;

private:
    std::chrono::milliseconds m_step;
    std::chrono::steady_clock::time_point m_deadline;
    const StopLimits* m_outer;
};

// The limits of a stop and of the clean-up after one. With the waits after SIGKILL and hostapd's control
// requests added, both end well inside the unit's TimeoutStopSec (15 s).
inline constexpr std::chrono::milliseconds kStopStep{2000};
inline constexpr std::chrono::milliseconds kStopWhole{9000};

} // namespace pondwick::hostd
