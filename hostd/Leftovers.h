// A start after a crash of the service (or of the machine) first removes what the crashed run left:
// its hostapd and dnsmasq, its nftables table, the forwarding flags and address it changed, and an
// interface it took from NetworkManager.
#pragma once

#include "hostd/Config.h"

namespace pondwick::hostd {

void RemoveLeftovers(const Config& config);

} // namespace pondwick::hostd
