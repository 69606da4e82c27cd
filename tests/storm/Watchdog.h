// Fails a test that stops making progress instead of letting it hang: after its bound it prints where the
// test was and aborts the process.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pondwick::test {

class Watchdog {
public:
    // `describe` must not block: it runs while the test's threads may be stuck holding their locks.
    Watchdog(std::chrono::seconds bound, std::function<std::string()> describe);
    // Disarms and joins; blocks only until the watchdog thread has seen the disarm.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // What the test is doing now, for the report; a literal that lives as long as the program.
    void Phase(const char* name) { m_phase.store(name); }

private:
    void Watch();

    const std::chrono::seconds m_bound;
    const std::function<std::string()> m_describe;
    std::atomic<const char*> m_phase{"starting"};
    std::mutex m_mutex;
    std::condition_variable m_disarmed;
    bool m_bDisarmed = false; // guarded by m_mutex
    std::thread m_thread;     // started last, joined by the destructor
};

} // namespace pondwick::test
