// The hotspot's devices as the kernel and dnsmasq know them: the neighbour table and the DHCP leases.
#pragma once

#include "platform/win/types.h"

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::hostd {

struct Neighbour {
    std::string ip;
    BYTE mac[6];
    bool permanent = false;
};

// The complete entries of /proc/net/arp's text for one interface only.
std::vector<Neighbour> ParseArpTable(std::string_view text, const std::string& interface);
std::vector<Neighbour> ReadArpTable(const std::string& interface);

// What the ARP request answers: each of `stations` that holds a lease in dnsmasq's lease file (its text)
// still running at `now`, as a dynamic entry of its leased address, then the kernel's entries those rows do
// not already say. A device that got its lease and stays quiet has no kernel entry once someone flushed
// the table, and would otherwise never be seen; a lease of a station that has left says nothing.
std::vector<Neighbour> StationNeighbours(const std::vector<Neighbour>& kernel, std::string_view leases,
                                         const std::vector<std::array<BYTE, 6>>& stations, std::time_t now);

// The host name dnsmasq's lease file (its text) holds for `ip`; nullopt when there is none or it is not a
// plain host name.
std::optional<std::string> LeaseHostName(std::string_view leases, std::string_view ip);

} // namespace pondwick::hostd
