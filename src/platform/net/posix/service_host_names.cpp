// Host names from the wireless service's RESOLVE request. Only POSIX code lives here.
#include "platform/net/posix/service_host_names.h"

#include "platform/wlansvc/protocol/ServiceClient.h"

#include <cstdio>

namespace pondwick::net {
namespace {

// One connection a lookup keeps the resolver threads apart.
class ServiceHostNames final : public HostNameSource {
public:
    explicit ServiceHostNames(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint)
        : m_endpoint(std::move(endpoint)) {}

    bool LookUp(const BYTE (&address)[4], std::string* name) override {
        const std::string path = m_endpoint->SocketPath();
        wlansvc::protocol::ServiceClient client;
        if (path.empty() || client.Connect(path) != 0) {
            return false;
        }
        char request[32];
        std::snprintf(request, sizeof request, "RESOLVE %u.%u.%u.%u", address[0], address[1], address[2],
                      address[3]);
        std::string reply;
        // Blocks until the reply or the client's timeout.
        if (client.Request(request, reply) != 0 || reply.rfind("OK ", 0) != 0 || reply.size() <= 3) {
            return false;
        }
        *name = reply.substr(3);
        return true;
    }

private:
    const std::shared_ptr<wlansvc::protocol::ServiceEndpoint> m_endpoint;
};

} // namespace

std::shared_ptr<HostNameSource>
CreateServiceHostNames(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint) {
    return std::make_shared<ServiceHostNames>(std::move(endpoint));
}

} // namespace pondwick::net
