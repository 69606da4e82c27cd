// The real service's requests: the hosted-network API and STATUS/ENABLE (HostedNetwork), sharing
// (Sharing), and the devices (ARP, ARP_FLUSH, RESOLVE). ATTACH and DETACH belong to the server.
#pragma once

#include "hostd/Config.h"
#include "hostd/HostedNetwork.h"
#include "hostd/Sharing.h"

#include <string>
#include <string_view>

namespace pondwick::hostd {

std::string HandleRequest(const Config& config, HostedNetwork& network, Sharing& sharing,
                          std::string_view request);

} // namespace pondwick::hostd
