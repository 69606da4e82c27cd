// Windows' own hosted network: its API tells the peers and nothing more about them, and has no call to send
// one off or keep one out. Only Windows code lives here.
#include "platform/devices/devices.h"
#include "platform/win/errors.h"

namespace pondwick::devices {

bool Supports(Capability) {
    return false;
}

std::wstring WhyUnsupported(Capability what) {
    switch (what) {
    case Capability::Usage:
        return L"Windows' hosted network gives no per-device counters.";
    case Capability::Kick:
        return L"Windows' hosted network has no way to send a single device off.";
    case Capability::Block:
        return L"Windows' hosted network keeps no list of blocked devices.";
    }
    return {};
}

DWORD QueryUsage(std::vector<DeviceUsage>& usage) {
    usage.clear();
    return ERROR_NOT_SUPPORTED;
}

DWORD Kick(const MacAddress&) {
    return ERROR_NOT_SUPPORTED;
}

DWORD Block(const MacAddress&) {
    return ERROR_NOT_SUPPORTED;
}

DWORD Unblock(const MacAddress&) {
    return ERROR_NOT_SUPPORTED;
}

DWORD QueryBlocked(std::vector<MacAddress>& blocked) {
    blocked.clear();
    return ERROR_NOT_SUPPORTED;
}

} // namespace pondwick::devices
