// The hotspot's private IPv4 subnet: a /24 that collides with no network the computer already reaches, so
// that sharing never cuts the computer off from part of its upstream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pondwick::hostd {

// An IPv4 network, its address in host byte order.
struct Ipv4Prefix {
    std::uint32_t address = 0;
    int length = 0;
};

// "a.b.c.d/n" (or "a.b.c.d" as a /32).
std::optional<Ipv4Prefix> ParseIpv4Prefix(const std::string& text);
std::string FormatIpv4(std::uint32_t address);
bool Overlaps(const Ipv4Prefix& a, const Ipv4Prefix& b);

// The /24 the hotspot uses unless the computer's own networks hold it.
inline constexpr const char* kPreferredSubnet = "192.168.137.0/24";

// What the service needs to know of the subnet it hands out: the private interface takes the first address,
// devices get the rest.
struct PrivateSubnet {
    std::string network;           // 192.168.137.0/24
    std::string address;           // 192.168.137.1
    std::string addressWithPrefix; // 192.168.137.1/24
    std::string firstLease;        // 192.168.137.2
    std::string lastLease;         // 192.168.137.254
    std::string netmask;           // 255.255.255.0
    std::string reverseZone;       // 137.168.192.in-addr.arpa
};
PrivateSubnet DescribeSubnet(std::uint32_t network);

// The first private /24 that overlaps none of `used`: 192.168.137.0/24, then the next ones of 192.168.0.0/16
// (wrapping round), then 172.16-31.137.0/24, then 10.0-255.137.0/24. A default route (length 0) is no use of
// any subnet. Empty when every one is taken.
std::optional<PrivateSubnet> PickFreeSubnet(const std::vector<Ipv4Prefix>& used);

// The destinations of /proc/net/route (the main routing table) on every interface except `except`.
std::vector<Ipv4Prefix> ParseRouteTable(const std::string& text, const std::string& except);

} // namespace pondwick::hostd
