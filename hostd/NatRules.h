// The nftables table that shares a public interface with the private subnet: its text for `nft -f`.
#pragma once

#include "platform/win/types.h"

#include <array>
#include <string>
#include <vector>

namespace pondwick::hostd {

inline constexpr const char* kTableName = "pondwick";
// The comment our table carries. A table of our name without it is someone else's (an administrator's made
// after we stopped or crashed), and the service neither replaces nor deletes it.
inline constexpr const char* kTableMark = "pondwick-hostd: connection sharing";
// The table's sets: what each device forwarded out, by its MAC address, and what was forwarded to it, by its
// address on the subnet (the kernel counts both, element by element); and the devices kept out.
inline constexpr const char* kUploadSet = "usage_up";
inline constexpr const char* kDownloadSet = "usage_down";
inline constexpr const char* kBlockedSet = "blocked";

// Creates the table, with our mark, in one transaction that fails when a table of the name exists. It
// masquerades the private subnet out of `publicIf` and forwards exactly private -> public (from the subnet)
// and public -> private (replies only); every other forward in or out of the private interface is dropped,
// and so is every forward that starts on the public side, since forwarding on there would otherwise route for
// anyone on that network. The host itself answers the private side only for DHCP, DNS and ICMP (and replies),
// and no interface but the private one and lo reaches the subnet's addresses. `subnet` is "a.b.c.d/n". Empty
// when a name is not a plain interface name or the subnet is not a network. What the devices forward is
// counted per device in the kernel, and nothing from the `blocked` devices passes the private side at all.
std::string NatRulesetText(const std::string& publicIf, const std::string& privateIf,
                           const std::string& subnet, const std::vector<std::array<BYTE, 6>>& blocked = {});
// "02:11:22:33:44:55", as nft reads and prints an ether_addr.
std::string NftMac(const std::array<BYTE, 6>& mac);

// Whose the table of our name is, as `nft -a list table ip pondwick` tells (its exit status and output).
enum class TableOwner {
    kAbsent,
    kOurs,
    kForeign, // no mark: someone else's
    kUnknown, // nft said something else; nothing is touched
};
struct TableFound {
    TableOwner owner;
    std::string handle; // digits, for a table that is there
};
TableFound ReadTableListing(int status, const std::string& listing);

} // namespace pondwick::hostd
