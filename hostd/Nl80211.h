// What the kernel's nl80211 messages say about a radio and its interfaces: the interface modes the driver
// supports, which of them may run at once (interface combinations), each channel's regulatory flags, and
// which channel a connected station uses. Parsing only; Nl80211Socket.h asks the kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pondwick::hostd {

struct RadioChannel {
    std::uint32_t mhz = 0;
    bool disabled = false;
    bool noIr = false; // no network may be started here (the regulatory domain's "no initiating radiation")
    bool radar = false;
};

struct InterfaceLimit {
    std::uint32_t max = 0;
    std::vector<std::uint32_t> modes; // nl80211 interface types
};

struct InterfaceCombination {
    std::vector<InterfaceLimit> limits;
    std::uint32_t maxInterfaces = 0;
    std::uint32_t channels = 0; // how many different channels they may use at once
};

struct Radio {
    std::uint32_t index = 0;
    std::string name; // phy0
    std::vector<std::uint32_t> modes;
    std::vector<InterfaceCombination> combinations;
    std::vector<RadioChannel> channels;

    bool Supports(std::uint32_t mode) const;
    const RadioChannel* Channel(std::uint32_t mhz) const;
};

struct RadioInterface {
    std::uint32_t ifindex = 0;
    std::string name;
    std::uint32_t radio = 0;
    std::uint32_t mode = 0;
    std::uint32_t mhz = 0; // 0 when it is on no channel (a station not connected)
};

// One NL80211_CMD_NEW_WIPHY message (netlink header, generic netlink header, attributes). A split dump
// spreads one radio over several messages: each adds to `radios` under the radio's index. False when
// malformed.
bool ParseRadioMessage(std::span<const std::byte> message, std::vector<Radio>& radios);
// One NL80211_CMD_NEW_INTERFACE message. False when malformed.
bool ParseInterfaceMessage(std::span<const std::byte> message, RadioInterface& interface);

// Whether one of the radio's combinations lets an access point and a station run at once; `oneChannel`
// then says whether every such combination keeps them on one channel.
bool AllowsApWithStation(const Radio& radio, bool& oneChannel);

// Channel numbers (2.4 GHz, and 5 GHz from 32) and their frequencies; 0 for none.
std::uint32_t ChannelMhz(unsigned channel);
unsigned MhzChannel(std::uint32_t mhz);
// The first of channels 1, 6, 11 and then 1 to 13 on which the radio may start a network; 0 when none.
unsigned FirstPermittedChannel(const Radio& radio);

} // namespace pondwick::hostd
