// Only portable code lives here.
#include "platform/wlansvc/protocol/Devices.h"

#include "platform/wlansvc/protocol/Text.h"

#include <charconv>

namespace pondwick::wlansvc::protocol {

namespace {

// The lines after "OK", or nullopt when the reply is no list.
std::optional<std::vector<std::string_view>> ListLines(std::string_view reply) {
    // A bare "OK" is an empty list. Anything else must start with "OK\n", or the reply is
    // rejected.
    if (reply == "OK") {
        return std::vector<std::string_view>{};
    }
    if (reply.substr(0, 3) != "OK\n") {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    reply.remove_prefix(3);
    while (!reply.empty()) {
        const std::size_t end = reply.find('\n');
        const std::string_view line = reply.substr(0, end);
        // Empty lines are skipped, so the trailing newline the Format functions write adds no
        // entry. For example, "OK\naa\n\nbb" gives "aa" and "bb".
        if (!line.empty()) {
            lines.push_back(line);
        }
        // A last line without a newline is consumed whole, ending the loop.
        reply.remove_prefix(end == std::string_view::npos ? reply.size() : end + 1);
    }
    return lines;
}

// Plain decimal, 64 bits: the counters outgrow ParseNumber's 32.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars rejects signs and leading spaces, and reports values above 2^64-1 as out of
    // range. The end check also rejects trailing text such as "12x".
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string FormatUsageReply(const std::vector<DeviceCounters>& usage) {
    // An empty list still yields "OK\n", which ListLines reads back as no lines.
    std::string reply = "OK\n";
    for (const DeviceCounters& device : usage) {
        reply += FormatMac(device.mac.data()) + " " + std::to_string(device.received) + " " +
                 std::to_string(device.sent) + "\n";
    }
    return reply;
}

std::optional<std::vector<DeviceCounters>> ParseUsageReply(std::string_view reply) {
    const auto lines = ListLines(reply);
    if (!lines) {
        return std::nullopt;
    }
    std::vector<DeviceCounters> usage;
    for (const std::string_view line : *lines) {
        const std::vector<std::string> words = SplitWords(line);
        DeviceCounters device;
        // The size check comes before any index. Because !received short-circuits, words[0] is
        // reached only when at least three words exist, and words after the third are ignored.
        const auto received = words.size() >= 3 ? ParseCount(words[1]) : std::nullopt;
        const auto sent = words.size() >= 3 ? ParseCount(words[2]) : std::nullopt;
        if (!received || !sent || !ParseMac(words[0], device.mac.data())) {
            return std::nullopt;
        }
        device.received = *received;
        device.sent = *sent;
        usage.push_back(device);
    }
    return usage;
}

std::string FormatMacListReply(const std::vector<MacAddress>& macs) {
    std::string reply = "OK\n";
    for (const MacAddress& mac : macs) {
        reply += FormatMac(mac.data()) + "\n";
    }
    return reply;
}

std::optional<std::vector<MacAddress>> ParseMacListReply(std::string_view reply) {
    const auto lines = ListLines(reply);
    if (!lines) {
        return std::nullopt;
    }
    std::vector<MacAddress> macs;
    for (const std::string_view line : *lines) {
        MacAddress mac{};
        // The whole line must be one MAC; a single bad line rejects the entire reply.
        if (!ParseMac(line, mac.data())) {
            return std::nullopt;
        }
        macs.push_back(mac);
    }
    return macs;
}

} // namespace pondwick::wlansvc::protocol
