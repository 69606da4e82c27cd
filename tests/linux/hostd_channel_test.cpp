// The hotspot's channel, from what nl80211 says of the radio (built here: this machine has no radio).
#include "hostd/ChannelChoice.h"

#include <linux/nl80211.h>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

const InterfaceCombination kApBesideStation{{{1, {NL80211_IFTYPE_STATION}}, {1, {NL80211_IFTYPE_AP}}}, 2, 1};
const InterfaceCombination kApOrStation{{{1, {NL80211_IFTYPE_STATION, NL80211_IFTYPE_AP}}}, 1, 1};

// Builds a channel with all three flags false; the cases below show the flags in order: disabled,
// no-IR, then radar.
RadioChannel Free(std::uint32_t mhz) {
    return {mhz, false, false, false};
}

// Each case gives one radio and the hotspot interface wlan0, plus a station wlan1 when there is
// one, and checks the chosen number and a piece of the reason. The station's MHz gives the channel
// it must follow: 2462 MHz gives 11 and 5180 MHz gives 36. A blocked configured channel moves the
// hotspot to a usable one: no-IR on 2437 gives 1, disabled 2412 and 2437 give 11, and radar on
// 2437 gives 7 (2442). A channel the radio lacks gives 1. With nothing usable, the configured 6
// stays.
TEST(ChannelChoice, FollowsTheStationOrLeavesAForbiddenChannelAndSaysWhy) {
    struct Case {
        const char* what;
        std::uint32_t stationMhz; // 0: no station on the radio
        std::vector<RadioChannel> channels;
        InterfaceCombination combination;
        unsigned configured;
        unsigned chosen;
        const char* reason; // a part of the log line
    };
    const std::vector<Case> cases{
        {"no station, channel free", 0, {Free(2412), Free(2437)}, kApOrStation, 6, 6, "as configured"},
        {"station on channel 11", 2462, {Free(2437), Free(2462)}, kApBesideStation, 6, 11, "wlan1"},
        {"station on 5 GHz", 5180, {Free(2437), Free(5180)}, kApBesideStation, 6, 36, "channel 36"},
        {"station, no combination allows both", 2462, {Free(2437)}, kApOrStation, 6, 6, "cannot host"},
        {"no-IR", 0, {Free(2412), {2437, false, true, false}}, kApOrStation, 6, 1, "no-IR"},
        {"disabled",
         0,
         {{2412, true, false, false}, {2437, true, false, false}, Free(2462)},
         kApOrStation,
         6,
         11,
         "disabled"},
        {"radar", 0, {{2437, false, false, true}, Free(2442)}, kApOrStation, 6, 7, "radar"},
        {"channel missing", 0, {Free(2412)}, kApOrStation, 14, 1, "does not have"},
        {"nothing permitted", 0, {{2437, false, true, false}}, kApOrStation, 6, 6, "no 2.4 GHz channel"},
    };
    // A fresh snapshot per case, so no case sees another case's interfaces or channels.
    for (const Case& c : cases) {
        RadioSnapshot snapshot;
        Radio radio;
        radio.name = "phy0";
        radio.modes = {NL80211_IFTYPE_STATION, NL80211_IFTYPE_AP};
        radio.combinations = {c.combination};
        radio.channels = c.channels;
        snapshot.radios.push_back(radio);
        // The hotspot interface sits on radio 0 as AP with no frequency of its own; the third
        // field pairs an interface with a radio's index, as radio.index = 3 does in the next test.
        snapshot.interfaces.push_back({4, "wlan0", 0, NL80211_IFTYPE_AP, 0});
        if (c.stationMhz != 0) {
            snapshot.interfaces.push_back({5, "wlan1", 0, NL80211_IFTYPE_STATION, c.stationMhz});
        }
        // The reason is matched as a substring, so a case only pins the words that explain its
        // choice.
        const ChannelChoice choice = ChooseChannel(snapshot, "wlan0", c.configured);
        EXPECT_EQ(choice.channel, c.chosen) << c.what;
        EXPECT_NE(choice.reason.find(c.reason), std::string::npos) << c.what << ": " << choice.reason;
    }
}

// Every way of not knowing enough keeps the configured channel 6: no snapshot at all, an interface
// whose radio 3 is absent, and a radio whose only station is the hotspot's own interface.
TEST(ChannelChoice, KeepsTheConfiguredChannelWhenTheRadioCannotBeRead) {
    EXPECT_EQ(ChooseChannel(std::nullopt, "wlan0", 6).channel, 6U);
    RadioSnapshot snapshot;
    snapshot.interfaces.push_back({4, "wlan0", 3, NL80211_IFTYPE_AP, 0});
    EXPECT_EQ(ChooseChannel(snapshot, "wlan0", 6).channel, 6U);
    // The hotspot's own interface connected as a station is taken over by hostapd: it binds no channel.
    Radio radio;
    radio.index = 3;
    radio.combinations = {kApBesideStation};
    radio.channels = {Free(2437)};
    snapshot.radios.push_back(radio);
    // wlan0 becomes a station on 2462 MHz, which would mean channel 11 if it were another
    // interface, yet 6 is kept.
    snapshot.interfaces[0].mode = NL80211_IFTYPE_STATION;
    snapshot.interfaces[0].mhz = 2462;
    EXPECT_EQ(ChooseChannel(snapshot, "wlan0", 6).channel, 6U);
}

} // namespace
} // namespace pondwick::hostd
