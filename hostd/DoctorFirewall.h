// Whether another firewall would drop what the hotspot needs. An accept in our own table ends only our own
// chain: every base chain of every table on the same hook must pass the packet too, so a drop in another
// table (firewalld, ufw and docker through iptables-nft, or a hand-written one) wins. The fix is given in
// that firewall's own terms and never applied by the service.
#pragma once

#include "platform/wlansvc/protocol/Diagnosis.h"

#include <string>

namespace pondwick::hostd {

// `ruleset` is the output of `nft -j list ruleset`; `ownTable` the service's table (family ip). Judges the
// input hook (the devices' DHCP and DNS) and the forward hook (their traffic to the Internet) for packets
// that come in on `interface`.
wlansvc::protocol::DiagnosisCheck CheckFirewall(const std::string& ruleset, const std::string& interface,
                                                const std::string& ownTable);

} // namespace pondwick::hostd
