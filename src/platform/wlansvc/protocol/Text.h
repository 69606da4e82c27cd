// Small text helpers of the wireless service protocol, for its services and their clients: hex, MAC
// addresses, words.
#pragma once

#include "platform/win/types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::wlansvc::protocol {

std::string HexEncode(const BYTE* data, std::size_t size);
inline std::string HexEncode(const std::vector<BYTE>& data) {
    return HexEncode(data.data(), data.size());
}
// Even-length hexadecimal in either case; "-" stands for no bytes. Nothing else is accepted.
std::optional<std::vector<BYTE>> HexDecode(std::string_view text);

// Six pairs of hexadecimal digits joined by ':' or '-', in either case.
bool ParseMac(std::string_view text, BYTE mac[6]);
// Upper-case pairs joined by hyphens: "0A-1B-2C-3D-4E-5F".
std::string FormatMac(const BYTE mac[6]);

// Dotted IPv4 text in its plain form (four decimal parts 0 to 255, no leading zeros).
bool IsIpv4(std::string_view text);
// A host name: 1 to 63 letters, digits, '-' and '.', not starting with '-'.
bool IsHostName(std::string_view text);

// "unavailable", "idle", "active", or "unknown" for any other value.
const char* HostedNetworkStateName(DWORD state);

// Splits on spaces and tabs; no quoting.
std::vector<std::string> SplitWords(std::string_view text);
// Parses decimal or 0x-prefixed hexadecimal into 32 bits.
std::optional<DWORD> ParseNumber(std::string_view text);

} // namespace pondwick::wlansvc::protocol
