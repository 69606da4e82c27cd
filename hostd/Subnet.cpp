/*
 * Handles IPv4 addresses as 32-bit numbers in host byte order: inet_pton and inet_ntop convert
 * text with ntohl and htonl, and two prefixes are compared under the shorter one's mask.
 * PickFreeSubnet walks a fixed list of /24 candidates and describes the first one that no used
 * prefix overlaps. ParseRouteTable turns /proc/net/route text into those used prefixes.
 */
#include "hostd/Subnet.h"

#include <arpa/inet.h>
#include <charconv>
#include <sstream>

namespace pondwick::hostd {

namespace {

// Lengths of 0 and 32 or more are handled apart because shifting a 32-bit value by 32 is
// undefined. For example, 24 gives ~(0xFFFFFFFF >> 24) = 0xFFFFFF00.
std::uint32_t Mask(int length) {
    return length <= 0 ? 0 : length >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> length);
}

std::uint32_t Network(int a, int b, int c) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(c) << 8);
}

// Prefixes of length 0 are skipped because a zero mask would make them overlap every candidate.
bool IsFree(std::uint32_t network, const std::vector<Ipv4Prefix>& used) {
    const Ipv4Prefix candidate{network, 24};
    for (const Ipv4Prefix& prefix : used) {
        if (prefix.length > 0 && Overlaps(candidate, prefix)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Ipv4Prefix> ParseIpv4Prefix(const std::string& text) {
    const std::size_t slash = text.find('/');
    const std::string address = text.substr(0, slash);
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    int length = 32;
    if (slash != std::string::npos) {
        const char* begin = text.data() + slash + 1;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(begin, end, length);
        if (begin == end || error != std::errc() || stop != end || length < 0 || length > 32) {
            return std::nullopt;
        }
    }
    return Ipv4Prefix{ntohl(parsed.s_addr), length};
}

std::string FormatIpv4(std::uint32_t address) {
    in_addr value{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

bool Overlaps(const Ipv4Prefix& a, const Ipv4Prefix& b) {
    const std::uint32_t mask = Mask(a.length < b.length ? a.length : b.length);
    return (a.address & mask) == (b.address & mask);
}

PrivateSubnet DescribeSubnet(std::uint32_t network) {
    network &= Mask(24);
    PrivateSubnet subnet;
    subnet.network = FormatIpv4(network) + "/24";
    subnet.address = FormatIpv4(network | 1);
    subnet.addressWithPrefix = subnet.address + "/24";
    subnet.firstLease = FormatIpv4(network | 2);
    subnet.lastLease = FormatIpv4(network | 254);
    subnet.netmask = FormatIpv4(Mask(24));
    subnet.reverseZone = std::to_string((network >> 8) & 0xFF) + "." +
                         std::to_string((network >> 16) & 0xFF) + "." + std::to_string(network >> 24) +
                         ".in-addr.arpa";
    return subnet;
}

std::optional<PrivateSubnet> PickFreeSubnet(const std::vector<Ipv4Prefix>& used) {
    std::vector<std::uint32_t> candidates;
    // The third octet starts at 137 and wraps round through 255 to 0: i = 119 gives 192.168.0, and
    // i = 255 gives 192.168.136.
    for (int i = 0; i < 256; ++i) {
        candidates.push_back(Network(192, 168, (137 + i) % 256));
    }
    for (int b = 16; b <= 31; ++b) {
        candidates.push_back(Network(172, b, 137));
    }
    for (int b = 0; b < 256; ++b) {
        candidates.push_back(Network(10, b, 137));
    }
    for (const std::uint32_t network : candidates) {
        if (IsFree(network, used)) {
            return DescribeSubnet(network);
        }
    }
    return std::nullopt;
}

std::vector<Ipv4Prefix> ParseRouteTable(const std::string& text, const std::string& except) {
    std::vector<Ipv4Prefix> routes;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the column names
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refs, use, metric, mask;
        // A line with fewer than eight fields, or one for the excluded interface, is skipped
        // rather than ending the parse.
        if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask) ||
            name == except) {
            continue;
        }
        // The kernel prints the addresses' bytes in memory order as one hexadecimal number.
        std::uint32_t rawDestination = 0;
        std::uint32_t rawMask = 0;
        const auto parseHex = [](const std::string& field, std::uint32_t& value) {
            const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
            return error == std::errc() && stop == field.data() + field.size();
        };
        if (!parseHex(destination, rawDestination) || !parseHex(mask, rawMask)) {
            continue;
        }
        const std::uint32_t maskValue = ntohl(rawMask);
        int length = 0;
        while (length < 32 && (maskValue & (0x80000000u >> length)) != 0) {
            ++length;
        }
        routes.push_back({ntohl(rawDestination), length});
    }
    return routes;
}

} // namespace pondwick::hostd
