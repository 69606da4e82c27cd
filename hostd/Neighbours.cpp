/*
 * Reads the hotspot's devices from two text sources, the kernel's /proc/net/arp and dnsmasq's
 * lease file, and merges them. Every parser splits each line into words and skips a line that does
 * not read, rather than failing the whole table. ParseArpTable keeps the resolved entries of one
 * interface, and ReadArpTable feeds it the file. StationNeighbours puts the running leases of
 * associated stations first, then adds the kernel entries those rows lack. LeaseHostName answers a
 * single address from the same lease text.
 */
#include "hostd/Neighbours.h"

#include "service/Text.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pondwick::hostd {

// The first getline drops the heading row. A row counts only with exactly six words, the wanted
// device in the last word and a dotted IPv4 address in the first.
std::vector<Neighbour> ParseArpTable(std::string_view text, const std::string& interface) {
    // "IP address  HW type  Flags  HW address  Mask  Device", after one heading line.
    constexpr unsigned kComplete = 0x2;
    constexpr unsigned kPermanent = 0x4;
    std::vector<Neighbour> table;
    std::istringstream in{std::string(text)};
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::vector<std::string> f = service::SplitWords(line);
        if (f.size() != 6 || f[5] != interface || !service::IsIpv4(f[0])) {
            continue;
        }
        const auto flags = service::ParseNumber(f[2]);
        Neighbour entry{f[0], {}, false};
        // A row whose flags do not parse, lack the complete bit (flags "0x0", for one) or carry an
        // unreadable MAC is skipped.
        if (!flags || (*flags & kComplete) == 0 || !service::ParseMac(f[3], entry.mac)) {
            continue;
        }
        entry.permanent = (*flags & kPermanent) != 0;
        table.push_back(entry);
    }
    return table;
}

std::vector<Neighbour> ReadArpTable(const std::string& interface) {
    // A file that cannot be read streams no text, so the table comes back empty.
    std::ifstream in("/proc/net/arp");
    std::stringstream text;
    text << in.rdbuf();
    return ParseArpTable(text.str(), interface);
}

std::vector<Neighbour> StationNeighbours(const std::vector<Neighbour>& kernel, std::string_view leases,
                                         const std::vector<std::array<BYTE, 6>>& stations, std::time_t now) {
    // "<expiry> <MAC> <IP> <host name or *> <client id or *>" a lease; an expiry of 0 never ends.
    std::vector<Neighbour> table;
    std::istringstream in{std::string(leases)};
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = service::SplitWords(line);
        if (f.size() < 3 || !service::IsIpv4(f[2])) {
            continue;
        }
        const auto expiry = service::ParseNumber(f[0]);
        Neighbour entry{f[2], {}, false};
        // An expiry of 0 never ends, and any other expiry at or before `now` has ended. With now =
        // 1000, expiries 999 and 1000 are skipped while 1001 and 0 are kept.
        if (!expiry || (*expiry != 0 && static_cast<std::time_t>(*expiry) <= now) ||
            !service::ParseMac(f[1], entry.mac)) {
            continue;
        }
        // Only leases whose MAC matches, byte for byte, one of `stations` are kept. Their rows
        // stay dynamic (permanent false).
        const bool associated = std::any_of(stations.begin(), stations.end(), [&](const auto& station) {
            return std::memcmp(station.data(), entry.mac, 6) == 0;
        });
        if (associated) {
            table.push_back(entry);
        }
    }
    // Kernel entries are checked only against the lease rows, not against each other. A kernel
    // entry with the same IP and MAC as a lease adds nothing, while the same IP with another MAC
    // adds a second row.
    const auto leased = static_cast<std::ptrdiff_t>(table.size());
    for (const Neighbour& entry : kernel) {
        const bool said = std::any_of(table.begin(), table.begin() + leased, [&](const Neighbour& row) {
            return row.ip == entry.ip && std::memcmp(row.mac, entry.mac, 6) == 0;
        });
        if (!said) {
            table.push_back(entry);
        }
    }
    return table;
}

// The first line whose address matches decides the result. If its name is "*" or not a plain host
// name, nullopt comes back even when a later line names the address.
std::optional<std::string> LeaseHostName(std::string_view leases, std::string_view ip) {
    // "<expiry> <MAC> <IP> <host name or *> <client id or *>" a lease.
    std::istringstream in{std::string(leases)};
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = service::SplitWords(line);
        if (f.size() >= 4 && f[2] == ip) {
            if (f[3] == "*" || !service::IsHostName(f[3])) {
                return std::nullopt;
            }
            return f[3];
        }
    }
    return std::nullopt;
}

} // namespace pondwick::hostd
