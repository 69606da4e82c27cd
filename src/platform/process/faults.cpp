// Per-thread fault injection for the process calls. Only portable code lives here.
#include "platform/process/detail.h"

#include <vector>

namespace {

struct ArmedFailure {
    pondwick::process::Call call;
    DWORD error;
    int remaining; // calls of this kind still to pass before this one fails
};

// Only the owning thread touches its list.
thread_local std::vector<ArmedFailure> t_failures;

} // namespace

namespace pondwick::process {

void FailCall(Call call, DWORD error, int nth) {
    t_failures.push_back({call, error, nth < 1 ? 0 : nth - 1});
}

void ClearCallFailures() {
    t_failures.clear();
}

namespace detail {

bool InjectedFailure(Call call) {
    bool fired = false;
    DWORD error = 0;
    for (auto it = t_failures.begin(); it != t_failures.end();) {
        if (it->call != call) {
            ++it;
        } else if (it->remaining > 0) {
            --it->remaining;
            ++it;
        } else if (!fired) {
            fired = true;
            error = it->error;
            it = t_failures.erase(it);
        } else {
            ++it;
        }
    }
    if (fired) {
        SetLastError(error);
    }
    return fired;
}

} // namespace detail

} // namespace pondwick::process
