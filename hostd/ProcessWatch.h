// One process held through a pidfd: waited for without polling (the pidfd becomes readable the moment
// the process ends, whether it is our child or a leftover of an earlier run) and signalled without the
// risk that its pid has meanwhile passed to another process.
#pragma once

#include <chrono>
#include <sys/types.h>

namespace pondwick::hostd {

class ProcessWatch {
public:
    explicit ProcessWatch(pid_t pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // The pidfd, or -1: a kernel before Linux 5.3 gives none, and neither does a pid that names no process.
    int Descriptor() const { return m_fd; }
    // Sends `signal` through the pidfd; without one, by pid (safe only for a child not yet reaped). False
    // when it was not delivered (the process has ended).
    bool Signal(int signal) const;
    // Returns when the process ends, when `other` (a descriptor, or -1) becomes readable, or after `ms`.
    // Without a pidfd it returns after a few milliseconds at most, and the caller looks again.
    void Await(int ms, int other = -1) const;
    void AwaitUntil(std::chrono::steady_clock::time_point deadline, int other = -1) const;

private:
    pid_t m_pid;
    int m_fd;
};

} // namespace pondwick::hostd
