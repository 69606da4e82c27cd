// What the machine can tell and do about the devices on its hotspot beyond the hosted-network calls: how
// much each one moved, sending one off, keeping one out. Machines that cannot do a thing say so and why;
// the window then offers it disabled. Only portable declarations live here.
#pragma once

#include "platform/win/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pondwick::devices {

using MacAddress = std::array<BYTE, 6>;

enum class Capability {
    Usage, // per-device byte counters
    Kick,  // ending one device's association now
    Block, // keeping one device out, across restarts of the service
};

// Whether the current machine can do `what`. May block (it may ask the service).
bool Supports(Capability what);
// Why the current machine cannot do `what`, one sentence for a tooltip or a box; empty when it can.
std::wstring WhyUnsupported(Capability what);

// Counters of one device, as the machine counts them since the device's first packet through the current
// hotspot: `received` is what the device downloaded, `sent` what it uploaded.
struct DeviceUsage {
    MacAddress mac{};
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// Every joined device the machine counts. ERROR_NOT_SUPPORTED where it counts nothing; otherwise a Win32
// error code, 0 on success. Blocks.
DWORD QueryUsage(std::vector<DeviceUsage>& usage);
// Ends the device's association now; it may join again. Blocks.
DWORD Kick(const MacAddress& mac);
// Keeps the device out (ending its association if it is joined) until unblocked, across restarts of the
// machine's service. Blocks.
DWORD Block(const MacAddress& mac);
DWORD Unblock(const MacAddress& mac);
// The devices kept out, in the order they were blocked. Blocks.
DWORD QueryBlocked(std::vector<MacAddress>& blocked);

} // namespace pondwick::devices
