// Calendar time and local breakdown on POSIX.
#include "platform/os/clock.h"

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

std::mutex g_clockMutex;
// While set, this replaces the real clock for every thread. std::optional is not atomic, so both
// reading and writing it take the mutex.
std::optional<__time64_t> g_fixedTime; // guarded by g_clockMutex
std::atomic<bool> g_localTimeFails{false};

} // namespace

__time64_t _time64(__time64_t* timer) {
    __time64_t now;
    {
        std::lock_guard lock(g_clockMutex);
        // The optional is read under the lock so that a concurrent SetFixedTime cannot be seen
        // half-written.
        now = g_fixedTime ? *g_fixedTime : static_cast<__time64_t>(std::time(nullptr));
    }
    if (timer != nullptr) {
        *timer = now;
    }
    return now;
}

int _localtime64_s(std::tm* result, const __time64_t* time) {
    if (result == nullptr) {
        return EINVAL;
    }
    // Every failure after a non-null result check leaves all fields at -1, so stale or partial
    // values are never left behind.
    std::tm failed{};
    failed.tm_sec = failed.tm_min = failed.tm_hour = failed.tm_mday = failed.tm_mon = failed.tm_year = -1;
    failed.tm_wday = failed.tm_yday = failed.tm_isdst = -1;
    // Negative times are refused before localtime_r. A time of -1 gives EINVAL.
    if (time == nullptr || *time < 0 || g_localTimeFails.load()) {
        *result = failed;
        return EINVAL;
    }
    const std::time_t t = static_cast<std::time_t>(*time);
    if (localtime_r(&t, result) == nullptr) {
        *result = failed;
        return EINVAL;
    }
    return 0;
}

namespace pondwick::os {

// Passing nothing returns _time64 to the real clock.
void SetFixedTime(std::optional<__time64_t> time) {
    std::lock_guard lock(g_clockMutex);
    g_fixedTime = time;
}

void SetLocalTimeFailure(bool fail) {
    g_localTimeFails.store(fail);
}

} // namespace pondwick::os
