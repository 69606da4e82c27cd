// Host names from a wireless service of the socket protocol: it names the hosted network's clients (from
// the simulated machine, or from dnsmasq's leases on the machine's own service).
#pragma once

#include "platform/net/hostnames.h"
#include "platform/wlansvc/protocol/Endpoint.h"

#include <memory>

namespace pondwick::net {

// Asks RESOLVE <address> of the service; any answer but "OK <name>" (FAIL 1168 for an address that is not
// a client's, a service that does not run or refuses us) leaves the address to the system's resolver. A
// lookup never starts a service.
std::shared_ptr<HostNameSource>
CreateServiceHostNames(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint);

} // namespace pondwick::net
