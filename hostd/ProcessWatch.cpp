#include "hostd/ProcessWatch.h"

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// How long a wait lasts at most when the end of the process cannot wake it.
constexpr int kBlindWaitMs = 5;

} // namespace

ProcessWatch::ProcessWatch(pid_t pid)
    : m_pid(pid), m_fd(pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1) {}

ProcessWatch::~ProcessWatch() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool ProcessWatch::Signal(int signal) const {
    if (m_fd >= 0) {
        return syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0) == 0;
    }
    return m_pid > 0 && kill(m_pid, signal) == 0;
}

void ProcessWatch::Await(int ms, int other) const {
    if (ms <= 0) {
        return;
    }
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {other, POLLIN, 0}};
    // poll passes over negative descriptors; with neither it is a plain sleep.
    poll(fds, 2, m_fd >= 0 ? ms : std::min(ms, kBlindWaitMs));
}

void ProcessWatch::AwaitUntil(std::chrono::steady_clock::time_point deadline, int other) const {
    // Rounded up, so that the wait does not end just short of the deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    Await(static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60000)), other);
}

} // namespace pondwick::hostd
