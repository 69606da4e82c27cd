// Waiting for a process to end without polling for it: a pidfd becomes readable the moment the process
// ends, whether it is our child or a leftover of an earlier run.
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

    // Returns when the process ends, when `other` (a descriptor, or -1) becomes readable, or after `ms`.
    // A kernel without pidfds (before Linux 5.3) gives no descriptor: then it returns after a few
    // milliseconds at most, and the caller looks again.
    void Await(int ms, int other = -1) const;
    void AwaitUntil(std::chrono::steady_clock::time_point deadline, int other = -1) const;

private:
    int m_fd;
};

} // namespace pondwick::hostd
