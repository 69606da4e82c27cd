/*
 * Answers the per-device requests by calling the matching DeviceApi method. USAGE and BLOCKED take
 * no argument and format their list only on success. KICK, BLOCK and UNBLOCK take exactly one
 * address and reply with the call's plain result. Any other command gives nullopt, leaving the
 * request to another handler.
 */
#include "service/DeviceRequests.h"

#include "platform/wlansvc/protocol/Devices.h"
#include "service/RequestHandler.h"
#include "service/Text.h"

namespace pondwick::service {

std::optional<std::string> HandleDeviceRequest(DeviceApi& api, const std::vector<std::string>& w) {
    if (w.empty()) {
        return std::nullopt;
    }
    const std::string& command = w[0];
    const std::size_t args = w.size() - 1;
    if (command == "USAGE") {
        std::vector<wlansvc::DeviceCounters> usage;
        if (args != 0) {
            return BadRequest();
        }
        const DWORD error = api.QueryUsage(usage);
        return error == ERROR_SUCCESS ? FormatUsageReply(usage) : Result(error);
    }
    if (command == "BLOCKED") {
        std::vector<wlansvc::MacAddress> blocked;
        if (args != 0) {
            return BadRequest();
        }
        const DWORD error = api.QueryBlocked(blocked);
        return error == ERROR_SUCCESS ? FormatMacListReply(blocked) : Result(error);
    }
    // A member pointer picks the call, so the three address commands share one argument check and
    // one reply.
    DWORD (DeviceApi::*change)(const wlansvc::MacAddress&) = nullptr;
    if (command == "KICK") {
        change = &DeviceApi::Kick;
    } else if (command == "BLOCK") {
        change = &DeviceApi::Block;
    } else if (command == "UNBLOCK") {
        change = &DeviceApi::Unblock;
    } else {
        return std::nullopt;
    }
    wlansvc::MacAddress mac{};
    // The count is checked first, so w[1] is read only when it exists.
    if (args != 1 || !ParseMac(w[1], mac.data())) {
        return BadRequest();
    }
    return Result((api.*change)(mac));
}

} // namespace pondwick::service
