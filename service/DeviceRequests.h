// The requests about single devices (USAGE, KICK, BLOCK, UNBLOCK, BLOCKED) in the services' text protocol,
// and their replies; PROTOCOL.md describes them. Each service carries them out on its own hotspot.
#pragma once

#include "platform/wlansvc/backend.h"

#include <optional>
#include <string>
#include <vector>

namespace pondwick::service {

// Each returns a Win32 code.
class DeviceApi {
public:
    virtual ~DeviceApi() = default;

    virtual DWORD QueryUsage(std::vector<wlansvc::DeviceCounters>& usage) = 0;
    virtual DWORD Kick(const wlansvc::MacAddress& mac) = 0;
    virtual DWORD Block(const wlansvc::MacAddress& mac) = 0;
    virtual DWORD Unblock(const wlansvc::MacAddress& mac) = 0;
    virtual DWORD QueryBlocked(std::vector<wlansvc::MacAddress>& blocked) = 0;
};

// The reply to one of those requests, split into `words`; nullopt for any other request.
std::optional<std::string> HandleDeviceRequest(DeviceApi& api, const std::vector<std::string>& words);

} // namespace pondwick::service
