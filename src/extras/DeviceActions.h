// What the extras ask the machine to do about single devices, as calls a test can replace.
#pragma once

#include "platform/devices/devices.h"

#include <functional>
#include <string>
#include <vector>

namespace pondwick::extras {

struct DeviceActions {
    std::function<bool(devices::Capability)> supports;
    std::function<std::wstring(devices::Capability)> whyUnsupported;
    std::function<DWORD(std::vector<devices::DeviceUsage>&)> queryUsage;
    std::function<DWORD(const devices::MacAddress&)> kick;
    std::function<DWORD(const devices::MacAddress&)> block;
    std::function<DWORD(const devices::MacAddress&)> unblock;
    std::function<DWORD(std::vector<devices::MacAddress>&)> queryBlocked;

    // The current machine's.
    static DeviceActions Machine();
};

} // namespace pondwick::extras
