// A real pondwick-simd serving the test's private simulated folder (PONDWICK_SIM_DIR), reached over its
// socket as any client reaches it.
#pragma once

#include <string>
#include <sys/types.h>

namespace pondwick::test {

// One request on a fresh connection. The reply, or an empty string when no service answered.
std::string ServiceRequest(const std::string& command);
// The STATUS lines together with the key as the service holds it: everything a request could change.
std::string ServiceSnapshot();
// The service process, read from the peer credentials of a connection; 0 when none answers.
pid_t ServicePid();
// Kills the service process with SIGKILL and waits, within limits, until it has let go of its folder. False
// when it still held the folder at the deadline.
bool KillService(pid_t pid);
// Ends the service, if one runs, and waits until it has let go of its folder.
void ShutDownService();

// Keeps a new service from serving the folder while it lives: a directory stands where the socket goes,
// so a service that starts cannot bind and ends at once.
class ServiceStartBlocked {
public:
    ServiceStartBlocked();
    ~ServiceStartBlocked();
    ServiceStartBlocked(const ServiceStartBlocked&) = delete;
    ServiceStartBlocked& operator=(const ServiceStartBlocked&) = delete;

private:
    std::string m_path;
};

} // namespace pondwick::test
