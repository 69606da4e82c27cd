/*
 * Turns hostapd's control-socket text into typed values and back. Station addresses are written in
 * lower case with colons, event lines are split into a name and an optional station, and a
 * STA-FIRST or STA-NEXT answer yields an address and whether that station is authorized.
 */
#include "hostd/HostapdMessages.h"

#include "platform/os/hex.h"
#include "service/Text.h"

#include <algorithm>

namespace pondwick::hostd {

std::string HostapdAddress(const StationAddress& address) {
    std::string text = os::FormatMacAddress(address.data(), os::HexCase::Lower);
    std::replace(text.begin(), text.end(), '-', ':');
    return text;
}

std::optional<HostapdEvent> ParseHostapdEvent(std::string_view message) {
    const std::size_t close = message.find('>');
    // A message that lacks a '<' in front or a closing '>' is not an event. One with nothing after
    // the '>' still gives an event, with an empty name.
    if (message.size() < 3 || message[0] != '<' || close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::vector<std::string> words = service::SplitWords(message.substr(close + 1));
    HostapdEvent event;
    if (words.empty()) {
        return event;
    }
    event.name = words[0];
    StationAddress station{};
    if (words.size() >= 2 && service::ParseMac(words[1], station.data())) {
        event.station = station;
    }
    return event;
}

std::optional<StationReply> ParseStationReply(std::string_view reply) {
    const std::size_t end = reply.find('\n');
    StationReply station;
    // If the first line is not an address alone, as with "FAIL" or an empty answer, the result is
    // nullopt, and that ends a station walk.
    if (!service::ParseMac(reply.substr(0, end), station.address.data())) {
        return std::nullopt;
    }
    std::string_view rest = end == std::string_view::npos ? std::string_view() : reply.substr(end + 1);
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        const std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
        if (line.rfind("flags=", 0) == 0) {
            station.authorized = line.find("[AUTHORIZED]") != std::string_view::npos;
        }
    }
    return station;
}

} // namespace pondwick::hostd
