#include "hostd/Process.h"

#include "hostd/ProcessWatch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// `out` takes stdout, and stderr too when `both`.
[[noreturn]] void Exec(const std::vector<std::string>& argv, int out, bool both) {
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) {
        dup2(in, 0);
    }
    dup2(out, 1);
    if (both) {
        dup2(out, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // A minimal, known environment: nothing of the caller's reaches a program run as root.
    char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char lang[] = "LC_ALL=C";
    char* env[] = {path, lang, nullptr};
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(args[0], args.data(), env);
    _exit(127);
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
    const pid_t pid = fork();
    if (pid == 0) {
        Exec(argv, 2, false);
    }
    return pid;
}

int Run(const std::vector<std::string>& argv, std::string* output, int timeoutMs) {
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        Exec(argv, output != nullptr ? pipeFds[1] : 2, output != nullptr);
    }
    if (output != nullptr) {
        close(pipeFds[1]);
    }
    if (pid < 0) {
        if (output != nullptr) {
            close(pipeFds[0]);
        }
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (output != nullptr) {
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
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
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        watch.AwaitUntil(deadline);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRunning(pid_t pid, const std::string& comm) {
    if (pid <= 0) {
        return false;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // "pid (comm) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size()) {
        return false;
    }
    const char state = line[close + 2];
    if (state == 'Z' || state == 'X') {
        return false;
    }
    return comm.empty() || line.substr(open + 1, close - open - 1) == comm.substr(0, 15);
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
    // Opened before the signal: opened after the end, the pid might already name another process.
    const ProcessWatch watch(pid);
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Reap(pid) || !IsRunning(pid)) {
            Reap(pid);
            return;
        }
        watch.AwaitUntil(deadline);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool WritePidFile(const std::string& path, pid_t pid) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    const std::string text = std::to_string(pid) + "\n";
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

pid_t ReadPidFile(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    if (!(in >> pid) || pid <= 0 || pid > 4194304) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

} // namespace pondwick::hostd
