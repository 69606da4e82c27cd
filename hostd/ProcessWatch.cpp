#include "hostd/ProcessWatch.h"

#include <algorithm>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// How long a wait lasts at most when the end of the process cannot wake it.
constexpr int kBlindWaitMs = 5;

} // namespace

ProcessWatch::ProcessWatch(pid_t pid)
    : m_fd(pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1) {}

ProcessWatch::~ProcessWatch() {
    if (m_fd >= 0) {
        close(m_fd);
    }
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
