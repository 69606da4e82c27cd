// The NAT step of the self-test: the masquerade rule of the service's table counts what it sends out through
// the shared connection. Devices that hold a lease but of which nothing was ever NATed connect and reach
// nothing beyond the computer: the step that fails is forwarding, not the radio nor DHCP.
#pragma once

#include "platform/wlansvc/protocol/Diagnosis.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pondwick::hostd {

// The packets counted by the masquerade rules of `table` (family ip) in `json`, the output of
// `nft -j list table ip <table>` or of the whole ruleset; nullopt when there is no such rule with a counter
// or the text is not nft's JSON. A nat chain sees the first packet of each connection only, so this counts
// connections.
std::optional<std::uint64_t> NatPackets(const std::string& json, const std::string& table);

// The leases of dnsmasq's lease file (its text).
unsigned CountLeases(std::string_view leases);

// `nat_works` while the hotspot shares a connection.
wlansvc::protocol::DiagnosisCheck JudgeNat(const std::optional<std::uint64_t>& packets, unsigned leases);

} // namespace pondwick::hostd
