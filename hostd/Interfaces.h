// What the service reads and changes about the computer's network interfaces.
#pragma once

#include "platform/win/guid.h"
#include "platform/win/types.h"

#include <optional>
#include <string>
#include <vector>

namespace pondwick::hostd {

// The interfaces except lo, in the kernel's order (by index).
std::vector<std::string> ListInterfaces();
bool InterfaceExists(const std::string& name);
bool InterfaceIsUp(const std::string& name);
bool IsWireless(const std::string& name);
// The first wireless interface, or empty.
std::string FirstWirelessInterface();
// The interface's hardware address; false when it has none of 6 bytes.
bool InterfaceMac(const std::string& name, BYTE mac[6]);
// Its first IPv4 address as text, or empty.
std::string InterfaceIpv4(const std::string& name);

// A GUID that stays the same for an interface name across restarts and machines: a fixed hash of it.
GUID InterfaceGuid(const std::string& name);

// net.ipv4.conf.<name>.forwarding: "0"/"1", or empty when it cannot be read.
std::string ReadForwarding(const std::string& name);
bool WriteForwarding(const std::string& name, const std::string& value);

} // namespace pondwick::hostd
