// The reply to DIAGNOSE: reads the computer (the radio through nl80211, rfkill, NetworkManager, the programs,
// the UDP ports, the firewall, the routes) and judges each (DoctorChecks.h, DoctorFirewall.h). Changes
// nothing. Blocks for a bounded time (nmcli and nft are run with short limits).
#pragma once

#include "hostd/Config.h"
#include "platform/wlansvc/protocol/Diagnosis.h"

#include <string>
#include <vector>

namespace pondwick::hostd {

// `interface` is the one the hosted network uses (empty when there is none).
std::vector<wlansvc::protocol::DiagnosisCheck> Diagnose(const Config& config, const std::string& interface);

} // namespace pondwick::hostd
