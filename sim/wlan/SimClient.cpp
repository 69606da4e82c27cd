// Finding and starting the simulated wireless service. The protocol client itself is the platform's.
#include "sim/wlan/SimClient.h"

#include "platform/os/posix/search_path.h"
#include "sim/common/SimPaths.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pondwick::sim {

std::string ServiceSocketPath() {
    const std::string dir = SimDirectory();
    return dir.empty() ? std::string() : dir + "/wlansvc.sock";
}

namespace {

bool Answers(const std::string& socketPath) {
    SimClient client;
    std::string reply;
    return client.Connect(socketPath) == 0 && client.Request("PING", reply, 2000) == 0 && reply == "PONG";
}

bool IsExecutable(const std::string& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

std::string FindServiceProgram() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<std::size_t>(n));
        dir.resize(dir.rfind('/') + 1);
        if (IsExecutable(dir + "pondwick-simd")) {
            return dir + "pondwick-simd";
        }
    }
#ifdef PONDWICK_SIMD_BUILD_PATH
    if (IsExecutable(PONDWICK_SIMD_BUILD_PATH)) {
        return PONDWICK_SIMD_BUILD_PATH;
    }
#endif
    if (const char* path = std::getenv("PATH"); path != nullptr) {
        for (const std::string_view folder : os::SplitSearchPath(path)) {
            // Relative PATH entries would make the choice depend on the current folder.
            const std::string program = std::string(folder) + "/pondwick-simd";
            if (folder.front() == '/' && IsExecutable(program)) {
                return program;
            }
        }
    }
    return {};
}

// Starts the program detached from us (its own session, no terminal, reaped by init), so that it outlives
// the program that needed it. Returns the reading end of a pipe whose writing end only the service holds (as
// kReadyFd): it writes one byte once it serves, so the end of the pipe without that byte means that it ended
// first. -1 when it could not be started.
int Spawn(const std::string& program) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return -1;
    }
    const std::string readyArgument = std::string(kReadyFdArgument) + std::to_string(kReadyFd);
    const char* argv[] = {program.c_str(), readyArgument.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return -1;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        setsid();
        if (fork() != 0) {
            _exit(0);
        }
        // The writing end goes to the number the service is told, open across exec (dup2 clears the flag).
        if (ready[1] == kReadyFd) {
            fcntl(kReadyFd, F_SETFD, 0);
        } else {
            dup2(ready[1], kReadyFd);
        }
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            if (std::getenv("PONDWICK_SIMD_STDERR") == nullptr) {
                dup2(null, 2);
            }
        }
        // Nothing else of ours may go with it: a pipe's writing end kept by the service would keep its
        // reader waiting for as long as the service runs.
        close_range(kReadyFd + 1, ~0U, 0);
        execv(program.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    // Only the service may hold the writing end, or its end could never be seen.
    close(ready[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return ready[0];
}

// True when the service said it serves before `timeoutMs` passed; false when it ended first or the time ran
// out. Blocks.
bool WaitUntilServing(int ready, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{ready, POLLIN, 0};
        const int result = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        char byte = 0;
        ssize_t n;
        do {
            n = read(ready, &byte, 1);
        } while (n < 0 && errno == EINTR);
        return n == 1;
    }
}

} // namespace

bool EnsureServiceRunning(std::string& error) {
    const std::string dir = SimDirectory();
    if (dir.empty()) {
        error = "the simulated environment's folder is missing or not private";
        return false;
    }
    const std::string socketPath = dir + "/wlansvc.sock";
    if (Answers(socketPath)) {
        return true;
    }
    const int lock =
        open((dir + "/wlansvc.start.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        error = "cannot open the start lock";
        return false;
    }
    // Blocks while another program is starting the service.
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    bool running = Answers(socketPath);
    if (!running) {
        const std::string program = FindServiceProgram();
        if (program.empty()) {
            error = "pondwick-simd not found";
        } else if (const int ready = Spawn(program); ready < 0) {
            error = "cannot start " + program;
        } else {
            // A service that cannot serve (its socket cannot be bound, the folder is refused...) ends at
            // once; that is known without waiting for the deadline.
            const bool serving = WaitUntilServing(ready, 10000);
            close(ready);
            // Even a service that gave way to another one leaves a service that answers.
            running = Answers(socketPath);
            if (!running) {
                error = program + (serving ? " did not answer" : " ended without serving");
            }
        }
    }
    close(lock);
    return running;
}

bool WaitForServiceExit(int timeoutMs) {
    const std::string dir = SimDirectory();
    if (dir.empty()) {
        return true;
    }
    const int lock = open((dir + "/wlansvc.lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) {
        return true; // no service ever ran here
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool free = false;
    while (!(free = flock(lock, LOCK_SH | LOCK_NB) == 0) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(lock);
    return free;
}

} // namespace pondwick::sim
