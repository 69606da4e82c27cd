// What hostapd says on its control socket, read without trusting it: its event lines and its answers to
// STA-FIRST and STA-NEXT.
#pragma once

#include "platform/win/types.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pondwick::hostd {

using StationAddress = std::array<BYTE, 6>;

// "02:11:22:33:44:55": hostapd, its deny list and nft read addresses only with colons.
std::string HostapdAddress(const StationAddress& address);

struct HostapdEvent {
    std::string name; // "AP-STA-CONNECTED", "AP-DISABLED", ...
    std::optional<StationAddress> station;
};

// "<3>AP-STA-CONNECTED 02:11:22:33:44:55 ..." -> its name and, when its first argument is one, a station.
// nullopt for a message that is not an event (no "<level>" in front).
std::optional<HostapdEvent> ParseHostapdEvent(std::string_view message);

struct StationReply {
    StationAddress address{};
    // Past the 4-way handshake (or 802.1X): only then is it a peer of the hosted network.
    bool authorized = false;
};

// A station's block: its address alone on the first line, then "key=value" lines, among them
// "flags=[AUTH][ASSOC][AUTHORIZED]...". nullopt for "FAIL", an empty answer (no more stations) or anything
// else.
std::optional<StationReply> ParseStationReply(std::string_view reply);

} // namespace pondwick::hostd
