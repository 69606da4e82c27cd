#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace pondwick::test {

Watchdog::Watchdog(std::chrono::seconds bound, std::function<std::string()> describe)
    : m_bound(bound), m_describe(std::move(describe)), m_thread([this] { Watch(); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_bDisarmed = true;
    }
    m_disarmed.notify_all();
    m_thread.join();
}

void Watchdog::Watch() {
    std::unique_lock lock(m_mutex);
    if (m_disarmed.wait_for(lock, m_bound, [this] { return m_bDisarmed; })) {
        return;
    }
    // A gtest failure would never be reported by a stuck test; the report goes straight to the log.
    const std::string state = m_describe ? m_describe() : std::string();
    std::fprintf(stderr, "\nWATCHDOG: no end after %lld s, in phase \"%s\" (deadlock or lost wake-up?)\n%s\n",
                 static_cast<long long>(m_bound.count()), m_phase.load(), state.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace pondwick::test
