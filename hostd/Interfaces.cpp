/*
 * Reads the computer's network interfaces from the kernel: names and indices from if_nameindex,
 * state, hardware address and wireless type from sysfs, addresses from getifaddrs, routes from
 * /proc/net/route, and the per-interface forwarding and IPv6 flags from /proc/sys, which it can
 * also write. Each function that puts a name into a sysfs or procfs path first checks it with
 * IsSafeInterfaceName and treats a refused name as absent. Failures come back as empty results,
 * not errors, and no function keeps state between calls.
 */
#include "hostd/Interfaces.h"

#include "hostd/Config.h"
#include "service/Text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/stat.h>

namespace pondwick::hostd {

namespace {

// A missing or unreadable file gives an empty string; only the first line is returned, without its
// newline, so sysfs values compare as bare words.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

} // namespace

std::vector<std::string> ListInterfaces() {
    std::vector<std::string> names;
    struct if_nameindex* list = if_nameindex();
    if (list == nullptr) {
        return names;
    }
    std::vector<std::pair<unsigned, std::string>> byIndex;
    for (struct if_nameindex* p = list; p->if_index != 0; ++p) {
        if (std::string(p->if_name) != "lo") {
            byIndex.emplace_back(p->if_index, p->if_name);
        }
    }
    if_freenameindex(list);
    // if_nameindex ends its array with an entry of index 0; sorting the (index, name) pairs orders
    // by index alone, since the kernel gives each interface its own index.
    std::sort(byIndex.begin(), byIndex.end());
    for (auto& entry : byIndex) {
        names.push_back(std::move(entry.second));
    }
    return names;
}

bool InterfaceExists(const std::string& name) {
    return IsSafeInterfaceName(name) && if_nametoindex(name.c_str()) != 0;
}

bool InterfaceIsUp(const std::string& name) {
    if (!IsSafeInterfaceName(name)) {
        return false;
    }
    // Both 'up' and 'unknown' count as up; any other state, and an unreadable file, count as down.
    const std::string state = ReadLine("/sys/class/net/" + name + "/operstate");
    return state == "up" || state == "unknown";
}

bool IsWireless(const std::string& name) {
    return IsSafeInterfaceName(name) &&
           (Exists("/sys/class/net/" + name + "/wireless") || Exists("/sys/class/net/" + name + "/phy80211"));
}

std::string FirstWirelessInterface() {
    for (const std::string& name : ListInterfaces()) {
        if (IsWireless(name)) {
            return name;
        }
    }
    return {};
}

bool InterfaceMac(const std::string& name, BYTE mac[6]) {
    return IsSafeInterfaceName(name) &&
           service::ParseMac(ReadLine("/sys/class/net/" + name + "/address"), mac);
}

std::string InterfaceIpv4(const std::string& name) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::string result;
    // Takes the first IPv4 entry getifaddrs lists for the name; an interface with no IPv4 address,
    // or a failed getifaddrs, gives empty.
    for (ifaddrs* p = list; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr != nullptr && p->ifa_addr->sa_family == AF_INET && name == p->ifa_name) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr, text,
                      sizeof text);
            result = text;
            break;
        }
    }
    freeifaddrs(list);
    return result;
}

std::vector<std::string> InterfaceIpv4Addresses(const std::string& name) {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (ifaddrs* p = list; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr != nullptr && p->ifa_netmask != nullptr && p->ifa_addr->sa_family == AF_INET &&
            name == p->ifa_name) {
            const std::uint32_t address =
                ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr);
            const std::uint32_t mask =
                ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_netmask)->sin_addr.s_addr);
            addresses.push_back(FormatIpv4(address) + "/" + std::to_string(std::popcount(mask)));
        }
    }
    freeifaddrs(list);
    return addresses;
}

std::vector<Ipv4Prefix> Ipv4NetworksInUse(const std::string& except) {
    std::ifstream in("/proc/net/route");
    std::ostringstream text;
    text << in.rdbuf();
    // An unreadable route table gives empty text to ParseRouteTable; if getifaddrs then fails, the
    // routes alone are returned.
    std::vector<Ipv4Prefix> used = ParseRouteTable(text.str(), except);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return used;
    }
    for (ifaddrs* p = list; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr != nullptr && p->ifa_netmask != nullptr && p->ifa_addr->sa_family == AF_INET &&
            except != p->ifa_name) {
            const std::uint32_t mask =
                ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_netmask)->sin_addr.s_addr);
            used.push_back({ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr),
                            std::popcount(mask)});
        }
    }
    freeifaddrs(list);
    return used;
}

GUID InterfaceGuid(const std::string& name) {
    // Two FNV-1a hashes of the name with different offsets give the 16 bytes; the version and variant bits
    // make it read as a name-based GUID.
    auto fnv = [&name](std::uint64_t hash) {
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001B3ULL;
        }
        return hash;
    };
    const std::uint64_t a = fnv(0xCBF29CE484222325ULL);
    const std::uint64_t b = fnv(0x84222325CBF29CE4ULL);
    GUID guid{};
    // Data1 takes a's high 32 bits, Data2 its bits 16 to 31 and Data3 its bits 0 to 11 under the
    // version nibble; Data4 is b's eight bytes from the highest, with the first byte's top two
    // bits replaced by the variant.
    guid.Data1 = static_cast<DWORD>(a >> 32);
    guid.Data2 = static_cast<WORD>(a >> 16);
    guid.Data3 = static_cast<WORD>((a & 0x0FFF) | 0x5000);
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = static_cast<BYTE>(b >> (56 - 8 * i));
    }
    guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
    return guid;
}

namespace {

std::string FlagPath(InterfaceFlag flag, const std::string& name) {
    return flag == InterfaceFlag::Forwarding ? "/proc/sys/net/ipv4/conf/" + name + "/forwarding"
                                             : "/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6";
}

} // namespace

std::string ReadInterfaceFlag(InterfaceFlag flag, const std::string& name) {
    if (!IsSafeInterfaceName(name)) {
        return {};
    }
    const std::string value = ReadLine(FlagPath(flag, name));
    // Only an exact "0" or "1" is passed on; any other content, or an unreadable file, gives
    // empty.
    return value == "0" || value == "1" ? value : std::string();
}

bool WriteInterfaceFlag(InterfaceFlag flag, const std::string& name, const std::string& value) {
    if (!IsSafeInterfaceName(name) || (value != "0" && value != "1")) {
        return false;
    }
    std::ofstream out(FlagPath(flag, name));
    out << value << '\n';
    out.flush();
    // The stream's state after the flush decides the result: a path that cannot be opened, or a
    // write the kernel refuses, gives false.
    return static_cast<bool>(out);
}

bool KernelHasIpv6() {
    return Exists("/proc/sys/net/ipv6/conf");
}

} // namespace pondwick::hostd
