// The parts every machine of ours shares. Only POSIX code lives here.
#include "platform/machine/service_machine.h"

#include "platform/net/posix/service_host_names.h"
#include "platform/wlansvc/protocol/SocketBackend.h"

namespace pondwick::machine {

ServiceMachine::ServiceMachine(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint)
    : m_endpoint(std::move(endpoint)), m_wireless(wlansvc::protocol::CreateSocketBackend(m_endpoint)) {}

std::shared_ptr<net::HostNameSource> ServiceMachine::CreateHostNames() {
    return net::CreateServiceHostNames(m_endpoint);
}

} // namespace pondwick::machine
