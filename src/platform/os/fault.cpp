// Armed failures for the platform calls. Only portable code lives here.
#include "platform/os/fault.h"

#include "platform/os/handle.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ArmedFailure {
    std::string call;
    DWORD error;
    int remaining; // matching calls still to pass before this one fails
};

// Fires the first due failure for `call` in `failures`, counting down the others that match.
bool Fire(std::vector<ArmedFailure>& failures, std::string_view call, DWORD* error) {
    bool fired = false;
    for (auto it = failures.begin(); it != failures.end();) {
        if (it->call != call) {
            ++it;
        } else if (it->remaining > 0) {
            --it->remaining;
            ++it;
        } else if (!fired) {
            fired = true;
            *error = it->error;
            it = failures.erase(it);
        } else {
            ++it;
        }
    }
    return fired;
}

thread_local std::vector<ArmedFailure> t_failures; // the owning thread only

std::mutex g_mutex;
std::vector<ArmedFailure> g_failures; // guarded by g_mutex
std::atomic<bool> g_anyArmed{false};  // a quick look that spares every call the lock while nothing is armed

} // namespace

namespace pondwick::os {

void FailCall(std::string_view call, DWORD error, int nth, FaultScope scope) {
    ArmedFailure failure{std::string(call), error, nth < 1 ? 0 : nth - 1};
    if (scope == FaultScope::ThisThread) {
        t_failures.push_back(std::move(failure));
        return;
    }
    std::lock_guard lock(g_mutex);
    g_failures.push_back(std::move(failure));
    g_anyArmed = true;
}

void ClearCallFailures() {
    t_failures.clear();
    std::lock_guard lock(g_mutex);
    g_failures.clear();
    g_anyArmed = false;
}

bool InjectedFailure(std::string_view call) {
    DWORD error = 0;
    bool fired = !t_failures.empty() && Fire(t_failures, call, &error);
    if (!fired && g_anyArmed.load()) {
        std::lock_guard lock(g_mutex);
        fired = Fire(g_failures, call, &error);
        g_anyArmed = !g_failures.empty();
    }
    if (fired) {
        SetLastError(error);
    }
    return fired;
}

} // namespace pondwick::os
