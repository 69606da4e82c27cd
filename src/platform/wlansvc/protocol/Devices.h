// The replies of the service protocol's requests about single devices (USAGE, BLOCKED), written by the
// services and read by the program. Only portable declarations live here.
#pragma once

#include "platform/wlansvc/backend.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::wlansvc::protocol {

// "OK" and one "<MAC> <received> <sent>" line a device (decimal byte counts).
std::string FormatUsageReply(const std::vector<DeviceCounters>& usage);
// nullopt when the reply is not "OK" with such lines; a service may add words after the three it reads.
std::optional<std::vector<DeviceCounters>> ParseUsageReply(std::string_view reply);

// "OK" and one "<MAC>" line a device.
std::string FormatMacListReply(const std::vector<MacAddress>& macs);
std::optional<std::vector<MacAddress>> ParseMacListReply(std::string_view reply);

} // namespace pondwick::wlansvc::protocol
