// The wireless-service backend that carries the hosted-network calls to a service of the socket protocol:
// one connection for requests, one attached for events, read again whole after a reconnection. Only
// portable declarations live here.
#pragma once

#include "platform/wlansvc/backend.h"
#include "platform/wlansvc/protocol/Endpoint.h"

#include <memory>

namespace pondwick::wlansvc::protocol {

std::unique_ptr<Backend> CreateSocketBackend(std::shared_ptr<ServiceEndpoint> endpoint);

} // namespace pondwick::wlansvc::protocol
