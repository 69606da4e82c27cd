// The simulated wireless service's text protocol: one request line in, one reply out. Connection-level
// commands (ATTACH, DETACH, SHUTDOWN) belong to the server; service/PROTOCOL.md describes them all.
#pragma once

#include "platform/wlansvc/backend.h"
#include "sim/wlan/WlanService.h"

#include <string>
#include <string_view>

namespace pondwick::sim {

// The reply to one request. Unknown commands and malformed arguments give "FAIL 87".
std::string HandleCommand(WlanService& service, std::string_view request);

} // namespace pondwick::sim
