// What every machine of ours shares: its wireless service speaks the socket protocol at an endpoint, and
// its host names come from that service first. Only portable declarations live here.
#pragma once

#include "platform/machine/machine.h"

namespace pondwick::machine {

class ServiceMachine : public Machine {
public:
    explicit ServiceMachine(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint);

    std::shared_ptr<wlansvc::protocol::ServiceEndpoint> WirelessEndpoint() override { return m_endpoint; }
    wlansvc::Backend& WirelessService() override { return *m_wireless; }
    std::shared_ptr<net::HostNameSource> CreateHostNames() override;

private:
    const std::shared_ptr<wlansvc::protocol::ServiceEndpoint> m_endpoint;
    const std::unique_ptr<wlansvc::Backend> m_wireless;
};

} // namespace pondwick::machine
