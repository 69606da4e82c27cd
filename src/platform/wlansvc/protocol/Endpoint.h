// Where a wireless service of the socket protocol is found, and whether it serves us. Only portable
// declarations live here.
#pragma once

#include "platform/win/types.h"

#include <string>

namespace pondwick::wlansvc::protocol {

class ServiceEndpoint {
public:
    ServiceEndpoint() = default;
    ServiceEndpoint(const ServiceEndpoint&) = delete;
    ServiceEndpoint& operator=(const ServiceEndpoint&) = delete;
    virtual ~ServiceEndpoint() = default;

    // The service's socket; empty when there is no usable one.
    virtual std::string SocketPath() const = 0;
    // ERROR_SUCCESS when a service answers there (a service the program may start is started first),
    // ERROR_ACCESS_DENIED when it refuses us, ERROR_SERVICE_NOT_ACTIVE when none answers. Blocks.
    virtual DWORD EnsureRunning() = 0;
};

// Asks the service at `socketPath` for PING and never starts one: the codes of EnsureRunning. Blocks for at
// most `timeoutMs`.
DWORD PingService(const std::string& socketPath, int timeoutMs = 2000);

} // namespace pondwick::wlansvc::protocol
