// The real service's requests: the hosted-network API and STATUS/ENABLE (HostedNetwork), sharing
// (Sharing), the devices' addresses (ARP, ARP_FLUSH, RESOLVE) and what is done about single devices
// (Devices). ATTACH and DETACH belong to the server.
#pragma once

#include "hostd/Access.h"
#include "hostd/Config.h"
#include "hostd/Devices.h"
#include "hostd/HostedNetwork.h"
#include "hostd/Sharing.h"

#include <string>
#include <string_view>

namespace pondwick::hostd {

// `caller` is the uid of the connection's peer; `owner` records who started the hotspot.
std::string HandleRequest(const Config& config, HostedNetwork& network, Sharing& sharing, Devices& devices,
                          HotspotOwner& owner, uid_t caller, std::string_view request);

} // namespace pondwick::hostd
