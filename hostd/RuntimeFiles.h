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

// Present while the service runs, locked by it for its whole life; the kernel drops the lock with the
// process however it ends.
inline std::string LockPath(const Config& c) {
    return c.runtimeDir + "/lock";
}

// Creates `path` (and missing parents, 0755) as a folder of mode `mode`. A folder that already exists is
// used only when it is a real folder of ours with exactly that mode: its mode is never changed, since a
// folder we did not make may be shared with, or prepared by, someone else.
bool EnsureFolder(const std::string& path, unsigned mode, std::string& error);
// Whether the existing `path` is a real folder of ours with exactly mode `mode`; else `error` says why.
bool CheckFolder(const std::string& path, unsigned mode, std::string& error);

// The lock on LockPath: held by the running service, and taken by the clean-up so that it never removes
// what a running service uses.
class RuntimeLock {
public:
    RuntimeLock() = default;
    ~RuntimeLock();
    RuntimeLock(const RuntimeLock&) = delete;
    RuntimeLock& operator=(const RuntimeLock&) = delete;

    enum class Result { kTaken, kHeld, kFailed };
    // Never waits: kHeld when another process holds it. `error` says why when not taken.
    Result Take(const std::string& path, std::string& error);

private:
    int m_fd = -1;
};

std::string ReadFile(const std::string& path);
void RemoveFile(const std::string& path);

} // namespace pondwick::hostd
