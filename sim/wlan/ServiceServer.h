// Serves a simulated wireless service on its Unix-domain socket: one message a request, one a reply, and
// event messages to attached connections. Single-threaded.
#pragma once

#include "sim/wlan/WlanService.h"

#include <chrono>
#include <memory>
#include <string>

namespace pondwick::sim {

class ServiceServer {
public:
    explicit ServiceServer(WlanService& service);
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Binds the socket (mode 0600; a stale socket file is replaced, so the caller must hold the service's
    // lock file). Returns false with `error` set when it cannot.
    bool Listen(const std::string& socketPath, std::string& error);
    // Serves until SHUTDOWN or Stop, or until it has been idle for `idleLimit` (zero: never): no connection
    // and no active network. Blocks.
    void Run(std::chrono::milliseconds idleLimit = std::chrono::milliseconds::zero());
    // Safe from a signal handler or another thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pondwick::sim
