// The hotspot's devices as the kernel and dnsmasq know them: the neighbour table and the DHCP leases.
#pragma once

#include "platform/win/types.h"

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

// The host name dnsmasq's lease file (its text) holds for `ip`; nullopt when there is none or it is not a
// plain host name.
std::optional<std::string> LeaseHostName(std::string_view leases, std::string_view ip);

} // namespace pondwick::hostd
