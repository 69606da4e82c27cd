// Requests to a wireless service over one connection of its own, reconnecting once when the connection was
// lost. Only portable declarations live here.
#pragma once

#include "platform/wlansvc/protocol/Endpoint.h"
#include "platform/wlansvc/protocol/ServiceClient.h"

#include <memory>
#include <mutex>
#include <string>

namespace pondwick::wlansvc::protocol {

// A reply as a Win32 code: "OK..." is success, "FAIL <code>" the service's error (a refused peer gets
// "FAIL 5", ERROR_ACCESS_DENIED), anything else ERROR_INVALID_DATA.
DWORD ReplyError(const std::string& reply);

class Requester {
public:
    explicit Requester(std::shared_ptr<ServiceEndpoint> endpoint);

    // Sends `command` and gives its reply, whatever it says. ERROR_SUCCESS with a reply;
    // ERROR_SERVICE_NOT_ACTIVE when no service answered, WAIT_TIMEOUT when the reply did not come in time, or
    // the endpoint's refusal. Serialised with the other requests of this object. Blocks.
    DWORD Exchange(const std::string& command, std::string& reply);
    // Exchange, then the reply's code (ReplyError); `reply` receives an accepted reply when not null.
    DWORD Call(const std::string& command, std::string* reply = nullptr);

private:
    const std::shared_ptr<ServiceEndpoint> m_endpoint;
    std::mutex m_mutex;
    ServiceClient m_client; // guarded by m_mutex
};

} // namespace pondwick::wlansvc::protocol
