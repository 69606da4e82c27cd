// The machines whose hotspot a service of ours runs (the simulated one and this Linux computer): each
// question goes to that service through the wireless backend the hosted-network calls use, so a test's
// in-process service answers these too. Only portable code lives here.
#include "platform/devices/devices.h"
#include "platform/wlansvc/backend.h"

namespace pondwick::devices {

namespace {

// A service of an older version knows none of it. BLOCKED only reads, and no failure a test arms for the
// other calls is used up by asking it.
DWORD Probe() {
    std::vector<wlansvc::MacAddress> blocked;
    return wlansvc::CurrentBackend().QueryBlocked(blocked);
}

} // namespace

bool Supports(Capability) {
    // A service that does not answer now may later: only one that says it cannot is taken at its word.
    return Probe() != ERROR_NOT_SUPPORTED;
}

std::wstring WhyUnsupported(Capability what) {
    if (Supports(what)) {
        return {};
    }
    switch (what) {
    case Capability::Usage:
        return L"This computer's hotspot service is too old to count each device's data.";
    case Capability::Kick:
        return L"This computer's hotspot service is too old to send a device off.";
    case Capability::Block:
        return L"This computer's hotspot service is too old to keep a device out.";
    }
    return {};
}

DWORD QueryUsage(std::vector<DeviceUsage>& usage) {
    usage.clear();
    std::vector<wlansvc::DeviceCounters> counted;
    const DWORD error = wlansvc::CurrentBackend().QueryUsage(counted);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    for (const wlansvc::DeviceCounters& device : counted) {
        usage.push_back({device.mac, device.received, device.sent});
    }
    return ERROR_SUCCESS;
}

DWORD Kick(const MacAddress& mac) {
    return wlansvc::CurrentBackend().Kick(mac);
}

DWORD Block(const MacAddress& mac) {
    return wlansvc::CurrentBackend().Block(mac);
}

DWORD Unblock(const MacAddress& mac) {
    return wlansvc::CurrentBackend().Unblock(mac);
}

DWORD QueryBlocked(std::vector<MacAddress>& blocked) {
    return wlansvc::CurrentBackend().QueryBlocked(blocked);
}

} // namespace pondwick::devices
