// The service's private runtime folder and what it keeps there: the generated configurations (the key
// lives only in hostapd's), the pid files and the records a later start needs to undo a crashed one.
#pragma once

#include "hostd/Config.h"

#include <string>

namespace pondwick::hostd {

inline std::string HostapdConfigPath(const Config& c) {
    return c.runtimeDir + "/hostapd.conf";
}
inline std::string HostapdPidPath(const Config& c) {
    return c.runtimeDir + "/hostapd.pid";
}
inline std::string ControlDir(const Config& c) {
    return c.runtimeDir + "/ctrl";
}
inline std::string NmReleasedPath(const Config& c) {
    return c.runtimeDir + "/nm-released";
}
inline std::string DnsmasqPidPath(const Config& c) {
    return c.runtimeDir + "/dnsmasq.pid";
}
inline std::string LeasePath(const Config& c) {
    return c.runtimeDir + "/dnsmasq.leases";
}
inline std::string RulesetPath(const Config& c) {
    return c.runtimeDir + "/nat.nft";
}
// "<interface> <forwarding before> <set>" lines, written before the flags are changed.
inline std::string ForwardingPath(const Config& c) {
    return c.runtimeDir + "/forwarding";
}
// The same for the private interface's disable_ipv6.
inline std::string Ipv6Path(const Config& c) {
    return c.runtimeDir + "/ipv6";
}
// "<interface> <address>/<prefix>": the address the service added to the private interface.
inline std::string AddressPath(const Config& c) {
    return c.runtimeDir + "/address";
}
// Present while the service's table is loaded.
inline std::string TablePath(const Config& c) {
    return c.runtimeDir + "/table";
}

// Creates `path` (and missing parents, 0755) as a folder of mode `mode` owned by root; an existing one
// that is a link or belongs to someone else is refused.
bool EnsureFolder(const std::string& path, unsigned mode, std::string& error);
std::string ReadFile(const std::string& path);
void RemoveFile(const std::string& path);

} // namespace pondwick::hostd
