// The nftables table that shares a public interface with the private subnet: its text for `nft -f`.
#pragma once

#include <string>

namespace pondwick::hostd {

inline constexpr const char* kTableName = "pondwick";
inline constexpr const char* kPrivateSubnet = "192.168.137.0/24";
inline constexpr const char* kPrivateAddress = "192.168.137.1";
inline constexpr int kPrivatePrefix = 24;

// Replaces the table whole in one transaction: masquerade out of `publicIf` for the private subnet, and
// forwarding between the two for it alone. Empty when a name is not a plain interface name.
std::string NatRulesetText(const std::string& publicIf, const std::string& privateIf);

} // namespace pondwick::hostd
