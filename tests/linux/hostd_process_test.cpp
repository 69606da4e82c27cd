// How the service starts, trusts and ends processes, and the folders it keeps them in. The children are
// this test binary itself, started again in a helper mode (below) before the tests run.
#include "hostd/Config.h"
#include "hostd/Leftovers.h"
#include "hostd/Process.h"
#include "hostd/RuntimeFiles.h"

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// The helper modes, chosen by the first argument:
//   --report-start  prints what it inherited that a clean start would not have: signals ignored or
//                   blocked, descriptors beyond 0-2
//   --linger        prints "ready" and waits to be ended
std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) {
        args.push_back(arg);
    }
    return args;
}

void ReportStart() {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            std::printf("ignored %d\n", signal);
        }
    }
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, nullptr, &blocked);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&blocked, signal) == 1) {
            std::printf("blocked %d\n", signal);
        }
    }
    DIR* fds = opendir("/proc/self/fd");
    while (const dirent* entry = fds != nullptr ? readdir(fds) : nullptr) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(fds)) {
            std::printf("descriptor %d\n", fd);
        }
    }
    if (fds != nullptr) {
        closedir(fds);
    }
}

[[maybe_unused]] const bool g_isHelper = [] {
    const std::vector<std::string> args = OwnArguments();
    if (args.size() < 2) {
        return false;
    }
    if (args[1] == "--report-start") {
        ReportStart();
        std::exit(0);
    }
    if (args[1] == "--linger") {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            pause();
        }
    }
    return false;
}();

std::string SelfPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/hostd-process-test.XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(HostdChildren, StartWithDefaultSignalsAndNoInheritedDescriptors) {
    // What the service itself has when it starts a program: SIGPIPE ignored, and descriptors of its own,
    // not all of them close-on-exec.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldPipe {};
    struct sigaction oldHup {};
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigaction(SIGHUP, &ignore, &oldHup);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigset_t oldMask;
    sigprocmask(SIG_BLOCK, &usr2, &oldMask);
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);

    std::string report;
    const int status = hostd::Run({SelfPath(), "--report-start"}, &report);

    close(leaked);
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, "");
}

// A process this test starts as `name` (a link to the test binary), with `extra` arguments; ended and
// reaped when the case is over, if the code under test left it alone.
class Helper {
public:
    Helper(const std::string& folder, const std::string& name, const std::vector<std::string>& extra) {
        const std::string link = folder + "/" + name;
        std::filesystem::create_symlink(SelfPath(), link);
        std::vector<std::string> argv = {link, "--linger"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(ready[1], 1);
            execv(args[0], args.data());
            _exit(127);
        }
        close(ready[1]);
        // Once it says so, it runs under its new name and command line.
        pollfd fd{ready[0], POLLIN, 0};
        char line[8] = {};
        if (poll(&fd, 1, 10000) != 1 || read(ready[0], line, sizeof line - 1) <= 0) {
            ADD_FAILURE() << "the helper did not start";
        }
        close(ready[0]);
        std::filesystem::remove(link);
    }
    ~Helper() {
        if (m_pid > 0 && Alive()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    // False once it has ended (and been reaped by the code under test, or now).
    bool Alive() {
        if (m_pid <= 0) {
            return false;
        }
        const pid_t done = waitpid(m_pid, nullptr, WNOHANG);
        if (done != 0) {
            m_pid = -1;
        }
        return done == 0;
    }

private:
    pid_t m_pid = -1;
};

TEST(HostdLeftovers, EndOnlyProcessesProvablyOurs) {
    enum class Record { kPidOnly, kStartTime, kOtherStartTime };
    // The argument the process was started with, relative to the runtime folder ("" for none).
    static const struct {
        const char* what;
        const char* name;
        const char* pidFile;
        const char* argument;
        Record record;
        bool ended;
    } kCases[] = {
        {"dnsmasq's own pid file, named on its command line", "dnsmasq", "dnsmasq.pid", "dnsmasq.pid",
         Record::kPidOnly, true},
        {"a stranger named dnsmasq that got the pid in dnsmasq's own file", "dnsmasq", "dnsmasq.pid", "",
         Record::kPidOnly, false},
        {"our hostapd that got the stale pid in dnsmasq's own file", "hostapd", "dnsmasq.pid", "hostapd.conf",
         Record::kPidOnly, false},
        {"our hostapd, its start time recorded", "hostapd", "hostapd.pid", "hostapd.conf", Record::kStartTime,
         true},
        {"a stranger named hostapd that got a recorded pid", "hostapd", "hostapd.pid", "hostapd.conf",
         Record::kOtherStartTime, false},
        {"a stranger named hostapd in a pid file of the old form", "hostapd", "hostapd.pid", "",
         Record::kPidOnly, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Config config;
        config.runtimeDir = folder.Path() + "/run";
        ASSERT_EQ(mkdir(config.runtimeDir.c_str(), 0700), 0);
        // No program of the machine's is run: the network is not the point here.
        config.nft = config.ip = config.nmcli = "/nonexistent/program";
        std::vector<std::string> extra;
        if (*c.argument != '\0') {
            extra.push_back("--file=" + config.runtimeDir + "/" + c.argument);
        }
        Helper helper(folder.Path(), c.name, extra);
        ASSERT_GT(helper.Pid(), 0);
        const std::string pidFile = config.runtimeDir + "/" + c.pidFile;
        if (c.record == Record::kStartTime) {
            ASSERT_TRUE(WritePidFile(pidFile, helper.Pid()));
        } else {
            std::ofstream(pidFile) << helper.Pid() << (c.record == Record::kOtherStartTime ? " 1\n" : "\n");
        }

        RemoveLeftovers(config);

        EXPECT_EQ(helper.Alive(), !c.ended);
        EXPECT_FALSE(std::filesystem::exists(pidFile)) << "the record is removed either way";
    }
}

TEST(HostdLeftovers, CleanUpLeavesARunningServiceAlone) {
    TempFolder folder;
    Config config;
    config.runtimeDir = folder.Path() + "/run";
    ASSERT_EQ(mkdir(config.runtimeDir.c_str(), 0700), 0);
    config.nft = config.ip = config.nmcli = "/nonexistent/program";
    Helper hostapd(folder.Path(), "hostapd", {});
    ASSERT_TRUE(WritePidFile(HostapdPidPath(config), hostapd.Pid()));
    std::string error;
    RuntimeLock service;
    ASSERT_EQ(service.Take(LockPath(config), error), RuntimeLock::Result::kTaken);
    // The lock is per open file: the clean-up's own open must find it held, as another process would.
    EXPECT_EQ(CleanUp(config), 0);
    EXPECT_TRUE(hostapd.Alive());
    EXPECT_TRUE(std::filesystem::exists(HostapdPidPath(config)));
}

TEST(HostdLeftovers, NothingStartsOnceTheStopTimeIsUsedUp) {
    TempFolder folder;
    const std::string marker = folder.Path() + "/ran";
    {
        const StopLimits limits(std::chrono::milliseconds(2000), std::chrono::milliseconds(0));
        // Nothing is started once the whole stop's time is used up.
        EXPECT_EQ(hostd::Run({"/bin/sh", "-c", "echo > " + marker}), -1);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(HostdFolders, CreateOursButNeverChangeAnExistingOne) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a folder to another user";
    }
    enum class Before { kMissing, kMissingParent, kRight, kWrongMode, kOtherOwner, kLink };
    static const struct {
        const char* what;
        Before before;
        bool accepted;
        unsigned modeAfter; // 0: none to check
    } kCases[] = {
        {"missing: made with the mode asked for", Before::kMissing, true, 0700},
        {"missing with its parent", Before::kMissingParent, true, 0700},
        {"already ours with that mode", Before::kRight, true, 0700},
        {"existing with another mode: refused and left as it was", Before::kWrongMode, false, 0755},
        {"existing and another user's", Before::kOtherOwner, false, 0700},
        {"a link to a folder", Before::kLink, false, 0},
    };
    const mode_t oldMask = umask(077);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::string path = folder.Path() + "/run";
        switch (c.before) {
        case Before::kMissing:
            break;
        case Before::kMissingParent:
            path = folder.Path() + "/parent/run";
            break;
        case Before::kRight:
        case Before::kWrongMode:
        case Before::kOtherOwner:
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            chmod(path.c_str(), c.before == Before::kWrongMode ? 0755 : 0700);
            if (c.before == Before::kOtherOwner) {
                ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
            }
            break;
        case Before::kLink:
            ASSERT_EQ(mkdir((folder.Path() + "/elsewhere").c_str(), 0700), 0);
            std::filesystem::create_directory_symlink(folder.Path() + "/elsewhere", path);
            break;
        }
        std::string error;
        EXPECT_EQ(EnsureFolder(path, 0700, error), c.accepted);
        EXPECT_EQ(error.empty(), c.accepted) << error;
        struct stat info {};
        if (c.modeAfter != 0 && lstat(path.c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 07777, c.modeAfter);
        }
        if (c.before == Before::kMissingParent && lstat((folder.Path() + "/parent").c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 07777, 0755u);
        }
    }
    umask(oldMask);
}

} // namespace
} // namespace pondwick::hostd
