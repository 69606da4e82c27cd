#include "hostd/Process.h"

#include "hostd/Log.h"
#include "hostd/ProcessWatch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

using Clock = std::chrono::steady_clock;

// How long a process may take to go after SIGKILL before we go on without it. Not cut by StopLimits:
// a killed process normally leaves at once, and one waited for too briefly is only reaped later.
constexpr int kKillWaitMs = 500;
// How long a leftover gets to end on SIGTERM, as Terminate's callers give their own children.
constexpr int kGraceMs = 2000;
// waitid's P_PIDFD (Linux 5.4), which glibc 2.36's idtype_t does not name yet.
constexpr auto kByPidfd = static_cast<idtype_t>(3);

// Both belong to the service's one thread.
const StopLimits* g_limits = nullptr;
// Children that did not end after SIGKILL: reaped by a later call, so that none is left a zombie for good.
std::vector<pid_t> g_stragglers;

int Capped(int ms) {
    return g_limits != nullptr ? g_limits->Cap(ms) : ms;
}

void ReapStragglers() {
    std::erase_if(g_stragglers, [](pid_t pid) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The fields of /proc/PID/stat from the third (the state) on; empty when there is no such process.
std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line)) {
        return {};
    }
    // "pid (comm) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return {};
    }
    std::istringstream rest(line.substr(close + 1));
    return {std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
}

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since boot. 0 when unknown.
unsigned long long StartTime(pid_t pid) {
    const std::vector<std::string> fields = StatFields(pid);
    constexpr std::size_t kStartTime = 22 - 3;
    return fields.size() > kStartTime ? std::strtoull(fields[kStartTime].c_str(), nullptr, 10) : 0;
}

bool CommandLineNames(pid_t pid, const std::string& text) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return line.find(text) != std::string::npos;
}

struct PidRecord {
    pid_t pid = 0;
    unsigned long long startTime = 0; // 0: not recorded
};

PidRecord ReadPidRecord(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    if (!(in >> pid) || pid <= 0 || pid > 4194304) {
        return {};
    }
    PidRecord record{static_cast<pid_t>(pid), 0};
    if (!(in >> record.startTime)) {
        record.startTime = 0;
    }
    return record;
}

// True when the process has ended; reaps it when it is our child.
bool Gone(const ProcessWatch& watch, pid_t pid) {
    if (watch.Descriptor() >= 0) {
        siginfo_t info{};
        // Through the pidfd: a pid of ours that ended is never confused with another child.
        if (waitid(kByPidfd, static_cast<id_t>(watch.Descriptor()), &info, WEXITED | WNOHANG) == 0) {
            return info.si_pid != 0;
        }
        if (errno == ECHILD) {
            // Not our child: its pidfd becomes readable once it has ended.
            pollfd fd{watch.Descriptor(), POLLIN, 0};
            return poll(&fd, 1, 0) == 1;
        }
    }
    return Reap(pid);
}

bool AwaitGone(const ProcessWatch& watch, pid_t pid, Clock::time_point deadline) {
    for (;;) {
        if (Gone(watch, pid)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        watch.AwaitUntil(deadline);
    }
}

// SIGTERM, SIGKILL after the grace, each wait bounded. kEnded or kStuck.
Recorded End(const ProcessWatch& watch, pid_t pid, int graceMs) {
    const int grace = Capped(graceMs);
    if (grace > 0 && watch.Signal(SIGTERM) &&
        AwaitGone(watch, pid, Clock::now() + std::chrono::milliseconds(grace))) {
        return Recorded::kEnded;
    }
    watch.Signal(SIGKILL);
    if (AwaitGone(watch, pid, Clock::now() + std::chrono::milliseconds(kKillWaitMs))) {
        return Recorded::kEnded;
    }
    Log("pid %d has not ended %d ms after SIGKILL (stuck in the kernel?); going on without it",
        static_cast<int>(pid), kKillWaitMs);
    // Still our child: it is reaped by a later call once it goes.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        g_stragglers.push_back(pid);
    }
    return Recorded::kStuck;
}

// Before Linux 5.9 there is no close_range: one by one, up to the descriptor limit.
void CloseFrom(int first) {
    if (syscall(SYS_close_range, first, ~0U, 0) == 0) {
        return;
    }
    rlimit limit{};
    const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? std::min<rlim_t>(limit.rlim_cur, 1 << 20)
                            : 65536;
    for (rlim_t fd = static_cast<rlim_t>(first); fd < last; ++fd) {
        close(static_cast<int>(fd));
    }
}

// Between fork and exec only async-signal-safe calls: everything that allocates is done before the fork.
// `out` takes stdout, and stderr too when `both`.
[[noreturn]] void Exec(char* const* args, int out, bool both) {
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) {
        dup2(in, 0);
    }
    dup2(out, 1);
    if (both) {
        dup2(out, 2);
    }
    // An ignored signal stays ignored across exec (the service ignores SIGPIPE), and a blocked one stays
    // blocked: the program gets the defaults it was written for. The few that cannot be reset refuse
    // quietly.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Whatever the service holds (its socket, clients, netlink, pidfds) is none of the program's business,
    // whether or not it was opened close-on-exec.
    CloseFrom(3);
    // A minimal, known environment: nothing of the caller's reaches a program run as root.
    static char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    static char lang[] = "LC_ALL=C";
    static char* const env[] = {path, lang, nullptr};
    execve(args[0], args, env);
    _exit(127);
}

std::vector<char*> Arguments(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

} // namespace

std::string FindProgram(const std::string& configured, const std::string& name) {
    if (!configured.empty()) {
        return IsExecutable(configured) ? configured : std::string();
    }
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (IsExecutable(path)) {
            return path;
        }
    }
    return {};
}

pid_t Spawn(const std::vector<std::string>& argv) {
    ReapStragglers();
    const std::vector<char*> args = Arguments(argv);
    const pid_t pid = fork();
    if (pid == 0) {
        Exec(args.data(), 2, false);
    }
    return pid;
}

int Run(const std::vector<std::string>& argv, std::string* output, int timeoutMs) {
    ReapStragglers();
    const int limit = Capped(timeoutMs);
    if (limit <= 0) {
        Log("no time left to run %s", argv.empty() ? "" : argv[0].c_str());
        return -1;
    }
    const std::vector<char*> args = Arguments(argv);
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        Exec(args.data(), output != nullptr ? pipeFds[1] : 2, output != nullptr);
    }
    if (output != nullptr) {
        // Close our writing end now, or the read below would not see the end of the child's output.
        close(pipeFds[1]);
    }
    if (pid < 0) {
        if (output != nullptr) {
            close(pipeFds[0]);
        }
        return -1;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit);
    if (output != nullptr) {
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fd{pipeFds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            output->append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    const ProcessWatch watch(pid);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        if (Clock::now() >= deadline) {
            Log("%s did not finish within %d ms; killing it", argv[0].c_str(), limit);
            End(watch, pid, 0);
            return -1;
        }
        watch.AwaitUntil(deadline);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRunning(pid_t pid) {
    const std::vector<std::string> fields = StatFields(pid);
    return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

bool Reap(pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) {
        return done == pid || !IsRunning(pid);
    }
    return false;
}

void Terminate(pid_t pid, int graceMs) {
    if (pid <= 0) {
        return;
    }
    ReapStragglers();
    // Opened before the signal: opened after the end, the pid might already name another process.
    const ProcessWatch watch(pid);
    End(watch, pid, graceMs);
}

bool WritePidFile(const std::string& path, pid_t pid) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    const unsigned long long start = StartTime(pid);
    const std::string text = std::to_string(pid) + (start != 0 ? " " + std::to_string(start) : "") + "\n";
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

pid_t ReadPidFile(const std::string& path) {
    return ReadPidRecord(path).pid;
}

Recorded EndRecorded(const std::string& pidFile, const char* name, Announce announce) {
    ReapStragglers();
    const PidRecord record = ReadPidRecord(pidFile);
    if (record.pid <= 0) {
        return Recorded::kNone;
    }
    // Everything below looks at the process through this pidfd, opened first: if the pid passes to
    // another process after the checks, the signals still reach only the one checked (or none).
    const ProcessWatch watch(record.pid);
    if (!IsRunning(record.pid)) {
        Gone(watch, record.pid);
        return Recorded::kNone;
    }
    const bool ours = record.startTime != 0 ? StartTime(record.pid) == record.startTime
                                            : CommandLineNames(record.pid, pidFile);
    if (!ours) {
        Log("%s names pid %d, which is not the %s this service started (%s); leaving it alone",
            pidFile.c_str(), static_cast<int>(record.pid), name,
            record.startTime != 0 ? "it started at another time"
                                  : "its command line does not name that file");
        return Recorded::kStranger;
    }
    if (announce == Announce::kLeftover) {
        Log("left over from an earlier run: ending %s (pid %d)", name, static_cast<int>(record.pid));
    }
    return End(watch, record.pid, kGraceMs);
}

StopLimits::StopLimits(std::chrono::milliseconds step, std::chrono::milliseconds whole)
    : m_step(step), m_deadline(Clock::now() + whole), m_outer(g_limits) {
    g_limits = this;
}

StopLimits::~StopLimits() {
    g_limits = m_outer;
}

int StopLimits::Cap(int ms) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
        0, std::min<std::chrono::milliseconds::rep>({ms, m_step.count(), left.count()})));
}

} // namespace pondwick::hostd
