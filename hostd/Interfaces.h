// What the service reads and changes about the computer's network interfaces.
#pragma once

#include "hostd/Subnet.h"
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
// All its IPv4 addresses as "a.b.c.d/n".
std::vector<std::string> InterfaceIpv4Addresses(const std::string& name);
// The IPv4 networks the computer reaches other than through `except`: the networks of every other
// interface's addresses and the main routing table's routes.
std::vector<Ipv4Prefix> Ipv4NetworksInUse(const std::string& except);

// A GUID that stays the same for an interface name across restarts and machines: a fixed hash of it.
GUID InterfaceGuid(const std::string& name);

// The per-interface kernel flags sharing changes: net.ipv4.conf.<name>.forwarding and
// net.ipv6.conf.<name>.disable_ipv6.
enum class InterfaceFlag { Forwarding, DisableIpv6 };
// "0"/"1", or empty when it cannot be read (disable_ipv6 also on a kernel without IPv6).
std::string ReadInterfaceFlag(InterfaceFlag flag, const std::string& name);
bool WriteInterfaceFlag(InterfaceFlag flag, const std::string& name, const std::string& value);
// Whether the kernel has IPv6 at all (it can be switched off at boot).
bool KernelHasIpv6();

} // namespace pondwick::hostd
