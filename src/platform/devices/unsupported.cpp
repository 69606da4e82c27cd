// A machine that can do none of it: every call says so. Only portable code lives here.
#include "platform/devices/devices.h"
#include "platform/win/errors.h"

namespace pondwick::devices {

bool Supports(Capability) {
    return false;
}

std::wstring WhyUnsupported(Capability) {
    return L"This computer's wireless service cannot do this.";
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
