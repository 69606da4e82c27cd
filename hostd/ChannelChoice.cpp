/*
 * Picks the channel the hotspot starts on from a snapshot of the kernel's radios, together with a
 * one-line reason for the log. ChooseChannel finds the named interface and then its radio. A
 * station on another interface of that radio takes precedence. Otherwise Forbids reads the
 * regulatory flags of the configured channel, and the first permitted channel replaces it if those
 * flags rule it out. Every path that cannot judge keeps the configured channel.
 */
#include "hostd/ChannelChoice.h"

#include <linux/nl80211.h>

namespace pondwick::hostd {

namespace {

std::string Name(unsigned channel) {
    return "channel " + std::to_string(channel);
}

// Returns why a channel may not start a network, or null when it may. The tests run in order, so a
// channel that is both disabled and radar-only reports "disabled". A null channel is one the radio
// did not list.
const char* Forbids(const RadioChannel* channel) {
    if (channel == nullptr) {
        return "the adapter does not have it";
    }
    if (channel->disabled) {
        return "it is disabled here";
    }
    if (channel->noIr) {
        return "it may not start a network here (no-IR)";
    }
    if (channel->radar) {
        return "it needs radar detection";
    }
    return nullptr;
}

} // namespace

ChannelChoice ChooseChannel(const std::optional<RadioSnapshot>& snapshot, const std::string& interface,
                            unsigned configured) {
    if (!snapshot) {
        return {configured, Name(configured) + " as configured (the radio's limits cannot be read)"};
    }
    // If several interfaces share the name, the last one listed wins. When none matches, hotspot
    // stays null, so radio stays null below and the configured channel is kept.
    const RadioInterface* hotspot = nullptr;
    for (const RadioInterface& candidate : snapshot->interfaces) {
        if (candidate.name == interface) {
            hotspot = &candidate;
        }
    }
    const Radio* radio = nullptr;
    for (const Radio& candidate : snapshot->radios) {
        if (hotspot != nullptr && candidate.index == hotspot->radio) {
            radio = &candidate;
        }
    }
    if (radio == nullptr) {
        return {configured,
                Name(configured) + " as configured (" + interface + " has no radio the kernel reports)"};
    }
    // A station on the hotspot's own interface is not counted: hostapd takes that interface over.
    const RadioInterface* station = nullptr;
    for (const RadioInterface& other : snapshot->interfaces) {
        if (other.radio == hotspot->radio && other.ifindex != hotspot->ifindex &&
            other.mode == NL80211_IFTYPE_STATION && other.mhz != 0) {
            station = &other;
        }
    }
    // When more than one station qualifies, the last one listed decides.
    if (station != nullptr) {
        bool oneChannel = true;
        // MhzChannel yields 0 for a frequency that is not a Wi-Fi channel, the case the second
        // branch reports.
        const unsigned stationChannel = MhzChannel(station->mhz);
        if (AllowsApWithStation(*radio, oneChannel) && stationChannel != 0) {
            // Even a radio that may use two channels shares the station's air time best on its channel.
            return {stationChannel, Name(stationChannel) + ", the channel " + station->name +
                                        " is connected on as a station (the radio hosts a network beside it "
                                        "only there)"};
        }
        if (stationChannel == 0) {
            return {configured, Name(configured) + " as configured (" + station->name +
                                    " is connected on a frequency that is not a Wi-Fi channel)"};
        }
        return {configured, Name(configured) + " as configured (" + station->name +
                                " is connected as a station and the radio cannot host a network beside it)"};
    }
    const char* forbidden = Forbids(radio->Channel(ChannelMhz(configured)));
    if (forbidden == nullptr) {
        return {configured, Name(configured) + " as configured"};
    }
    // FirstPermittedChannel returns 0 when no channel is permitted. The configured channel is then
    // still returned, so the caller always gets a channel, with the reason in the log line.
    const unsigned permitted = FirstPermittedChannel(*radio);
    if (permitted == 0) {
        return {configured, Name(configured) + " as configured, although " + forbidden +
                                "; no 2.4 GHz channel may start a network here"};
    }
    return {permitted, Name(permitted) + " instead of the configured " + Name(configured) + ": " + forbidden};
}

} // namespace pondwick::hostd
