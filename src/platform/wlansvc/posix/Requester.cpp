// Requests over the wireless service protocol, and asking a service whether it serves us. Only POSIX code
// lives here.
#include "platform/wlansvc/protocol/Requester.h"

#include "platform/win/errors.h"
#include "platform/wlansvc/protocol/Text.h"

namespace pondwick::wlansvc::protocol {

DWORD ReplyError(const std::string& reply) {
    if (reply == "OK" || reply.rfind("OK ", 0) == 0 || reply.rfind("OK\n", 0) == 0) {
        return ERROR_SUCCESS;
    }
    if (reply.rfind("FAIL ", 0) == 0) {
        if (const auto code = ParseNumber(reply.substr(5)); code && *code != 0) {
            return *code;
        }
    }
    return ERROR_INVALID_DATA;
}

DWORD PingService(const std::string& socketPath, int timeoutMs) {
    ServiceClient client;
    std::string reply;
    if (const int connected = client.Connect(socketPath); connected != 0) {
        return connected == -3 ? ERROR_ACCESS_DENIED : ERROR_SERVICE_NOT_ACTIVE;
    }
    if (client.Request("PING", reply, timeoutMs) != 0) {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    if (reply == "PONG") {
        return ERROR_SUCCESS;
    }
    // A service that refuses its peer says so in its one message before it closes the connection.
    return ReplyError(reply) == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_SERVICE_NOT_ACTIVE;
}

Requester::Requester(std::shared_ptr<ServiceEndpoint> endpoint) : m_endpoint(std::move(endpoint)) {}

DWORD Requester::Exchange(const std::string& command, std::string& reply) {
    std::lock_guard lock(m_mutex);
    int result = -1;
    // One fresh attempt after a lost connection: the service may have been restarted.
    for (int attempt = 0; attempt < 2 && result == -1; ++attempt) {
        if (!m_client.IsConnected()) {
            if (attempt > 0) {
                if (const DWORD error = m_endpoint->EnsureRunning(); error != ERROR_SUCCESS) {
                    return error;
                }
            }
            if (m_client.Connect(m_endpoint->SocketPath()) != 0) {
                continue;
            }
        }
        result = m_client.Request(command, reply);
    }
    if (result == -2) {
        return WAIT_TIMEOUT;
    }
    return result == 0 ? ERROR_SUCCESS : ERROR_SERVICE_NOT_ACTIVE;
}

DWORD Requester::Call(const std::string& command, std::string* reply) {
    std::string answer;
    if (const DWORD error = Exchange(command, answer); error != ERROR_SUCCESS) {
        return error;
    }
    const DWORD error = ReplyError(answer);
    if (error == ERROR_SUCCESS && reply != nullptr) {
        *reply = std::move(answer);
    }
    return error;
}

} // namespace pondwick::wlansvc::protocol
