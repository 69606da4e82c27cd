// Thread priorities on POSIX systems with per-thread nice values (Linux). Only POSIX code lives here.
#include "platform/os/fault.h"
#include "platform/os/thread.h"
#include "platform/win/errors.h"

#include <cerrno>
#include <cstdint>
#include <sys/resource.h>

namespace {

// The nice value each priority stands for: the lowest shares the processor with a normal thread about one to
// ten.
int NiceValue(int priority) {
    return priority <= THREAD_PRIORITY_LOWEST ? 10 : priority < THREAD_PRIORITY_NORMAL ? 5 : 0;
}

} // namespace

HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (pondwick::os::InjectedFailure("SetThreadPriority")) {
        return FALSE;
    }
    if (thread != GetCurrentThread()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // On Linux the process's identity 0 names the calling thread alone. A thread that runs lower already
    // stays where it is: raising it would need privileges, and lowering is all this is for.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current >= NiceValue(priority)) {
        return TRUE;
    }
    if (setpriority(PRIO_PROCESS, 0, NiceValue(priority)) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
