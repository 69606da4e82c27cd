// nl80211 reading, on messages laid out here as the kernel lays them out (this machine has no radio).
#include "hostd/Nl80211.h"

#include <cstring>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>
#include <vector>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Builds one generic netlink message: attributes, nests opened and closed in order.
class Message {
public:
    // Space for both headers is reserved up front. The genl version is 1, and nlmsghdr is filled
    // in only by Bytes(), once the size is known.
    explicit Message(std::uint8_t command) : m_bytes(NLMSG_HDRLEN + GENL_HDRLEN) {
        genlmsghdr genl{command, 1, 0};
        std::memcpy(m_bytes.data() + NLMSG_HDRLEN, &genl, sizeof genl);
    }
    // The value is written in host byte order, as nl80211 sends its u32 attributes.
    Message& U32(std::uint16_t type, std::uint32_t value) { return Put(type, &value, sizeof value); }
    // A zero-length attribute whose type alone carries the meaning, e.g. a supported mode inside
    // SUPPORTED_IFTYPES.
    Message& Flag(std::uint16_t type) { return Put(type, nullptr, 0); }
    // The length includes the terminating NUL, as the kernel sends names.
    Message& Text(std::uint16_t type, const char* text) { return Put(type, text, std::strlen(text) + 1); }
    // Writes a header-only placeholder and remembers its offset. Each Close pairs with the most
    // recent Open that is still open.
    Message& Open(std::uint16_t type) {
        m_open.push_back(m_bytes.size());
        return Put(static_cast<std::uint16_t>(type | NLA_F_NESTED), nullptr, 0);
    }
    Message& Close() {
        const std::size_t at = m_open.back();
        m_open.pop_back();
        // The length runs from the nest header to the current end, so it covers every inner
        // attribute with its padding.
        const auto length = static_cast<std::uint16_t>(m_bytes.size() - at);
        std::memcpy(m_bytes.data() + at, &length, sizeof length);
        return *this;
    }
    std::vector<std::byte> Bytes() const {
        // Copies the bytes, so the builder can still grow after Bytes() is called. Only nlmsg_len
        // is set, and the other netlink header fields stay zero.
        std::vector<std::byte> bytes = m_bytes;
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(bytes.data(), &header, sizeof header);
        return bytes;
    }

private:
    Message& Put(std::uint16_t type, const void* data, std::size_t size) {
        // nla_len is the unpadded size. The stored attribute is padded to 4 bytes, and resize
        // fills the padding with zeros.
        const nlattr header{static_cast<std::uint16_t>(NLA_HDRLEN + size), type};
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + NLA_ALIGN(header.nla_len));
        std::memcpy(m_bytes.data() + at, &header, sizeof header);
        if (size != 0) {
            std::memcpy(m_bytes.data() + at + NLA_HDRLEN, data, size);
        }
        return *this;
    }

    // The message so far, starting with the reserved netlink and genl headers.
    std::vector<std::byte> m_bytes;
    // Offsets of the nests still open, innermost last.
    std::vector<std::size_t> m_open;
};

// A limit of a combination: at most `max` interfaces of these modes.
void Limit(Message& m, std::uint16_t index, std::uint32_t max, std::initializer_list<std::uint16_t> modes) {
    // The limit nest is numbered by `index`. It holds a maximum count and a nest of flag
    // attributes whose types are the allowed modes.
    m.Open(index).U32(NL80211_IFACE_LIMIT_MAX, max).Open(NL80211_IFACE_LIMIT_TYPES);
    for (const std::uint16_t mode : modes) {
        m.Flag(mode);
    }
    m.Close().Close();
}

// A radio split over two messages as a split dump sends it: modes and combinations first, bands after.
std::vector<Radio> SplitRadio(std::uint32_t channels) {
    // The first part carries radio index 3, its name, the station and access point modes, and one
    // combination. That combination has one station place and one place for an access point or P2P
    // GO.
    Message first(NL80211_CMD_NEW_WIPHY);
    first.U32(NL80211_ATTR_WIPHY, 3).Text(NL80211_ATTR_WIPHY_NAME, "phy3");
    first.Open(NL80211_ATTR_SUPPORTED_IFTYPES).Flag(NL80211_IFTYPE_STATION).Flag(NL80211_IFTYPE_AP).Close();
    first.Open(NL80211_ATTR_INTERFACE_COMBINATIONS).Open(1).Open(NL80211_IFACE_COMB_LIMITS);
    Limit(first, 1, 1, {NL80211_IFTYPE_STATION});
    Limit(first, 2, 1, {NL80211_IFTYPE_AP, NL80211_IFTYPE_P2P_GO});
    // Closes LIMITS, adds the combination's total of 2 interfaces and its channel count, then
    // closes the combination and the combinations list.
    first.Close()
        .U32(NL80211_IFACE_COMB_MAXNUM, 2)
        .U32(NL80211_IFACE_COMB_NUM_CHANNELS, channels)
        .Close()
        .Close();

    // The second part names only radio index 3. The test expects one radio, so both parts merge
    // into it.
    Message second(NL80211_CMD_NEW_WIPHY);
    second.U32(NL80211_ATTR_WIPHY, 3).Open(NL80211_ATTR_WIPHY_BANDS).Open(NL80211_BAND_2GHZ);
    second.Open(NL80211_BAND_ATTR_FREQS);
    second.Open(0).U32(NL80211_FREQUENCY_ATTR_FREQ, 2412).Close();
    // 2437 MHz may not initiate a network, 2462 is disabled and 2467 needs radar detection. Each
    // flag is checked on its own below.
    second.Open(1).U32(NL80211_FREQUENCY_ATTR_FREQ, 2437).Flag(NL80211_FREQUENCY_ATTR_NO_IR).Close();
    second.Open(2).U32(NL80211_FREQUENCY_ATTR_FREQ, 2462).Flag(NL80211_FREQUENCY_ATTR_DISABLED).Close();
    second.Open(3).U32(NL80211_FREQUENCY_ATTR_FREQ, 2467).Flag(NL80211_FREQUENCY_ATTR_RADAR).Close();
    // Closes FREQS, the 2 GHz band and WIPHY_BANDS, in that order.
    second.Close().Close().Close();

    std::vector<Radio> radios;
    // Both parts go into the same vector, which is how the second can extend the radio the first
    // created.
    EXPECT_TRUE(ParseRadioMessage(first.Bytes(), radios));
    EXPECT_TRUE(ParseRadioMessage(second.Bytes(), radios));
    return radios;
}

TEST(Nl80211Radio, ReadsModesAndChannelFlagsOfOneRadioSplitOverMessages) {
    const std::vector<Radio> radios = SplitRadio(1);
    ASSERT_EQ(radios.size(), 1U);
    const Radio& radio = radios[0];
    EXPECT_EQ(radio.name, "phy3");
    EXPECT_TRUE(radio.Supports(NL80211_IFTYPE_AP));
    EXPECT_FALSE(radio.Supports(NL80211_IFTYPE_MESH_POINT));
    struct Case {
        std::uint32_t mhz;
        bool disabled, noIr, radar;
    };
    for (const Case c : {Case{2412, false, false, false}, Case{2437, false, true, false},
                         Case{2462, true, false, false}, Case{2467, false, false, true}}) {
        const RadioChannel* channel = radio.Channel(c.mhz);
        ASSERT_NE(channel, nullptr) << c.mhz;
        EXPECT_EQ(channel->disabled, c.disabled) << c.mhz;
        EXPECT_EQ(channel->noIr, c.noIr) << c.mhz;
        EXPECT_EQ(channel->radar, c.radar) << c.mhz;
    }
    // Channel 6 may not start a network and 11 is disabled: the first permitted is 1.
    EXPECT_EQ(FirstPermittedChannel(radio), 1U);
}

TEST(Nl80211Radio, TellsWhetherAnAccessPointMayRunBesideAStationAndOnHowManyChannels) {
    bool oneChannel = false;
    // A combination with one channel sets oneChannel true. With two channels the same combination
    // still allows both modes, but oneChannel turns false.
    EXPECT_TRUE(AllowsApWithStation(SplitRadio(1)[0], oneChannel));
    EXPECT_TRUE(oneChannel);
    EXPECT_TRUE(AllowsApWithStation(SplitRadio(2)[0], oneChannel));
    EXPECT_FALSE(oneChannel);

    // One interface of either mode at a time: no hotspot while connected.
    Radio single;
    // The same layout as the radio built above: limits, each a maximum with its modes, then the
    // interface total, then the channel count. Here one place serves either mode, so a station and
    // an access point cannot both run.
    single.combinations.push_back({{{1, {NL80211_IFTYPE_STATION, NL80211_IFTYPE_AP}}}, 1, 1});
    EXPECT_FALSE(AllowsApWithStation(single, oneChannel));
    // One shared limit with room for two.
    Radio shared;
    shared.combinations.push_back({{{2, {NL80211_IFTYPE_STATION, NL80211_IFTYPE_AP}}}, 2, 1});
    EXPECT_TRUE(AllowsApWithStation(shared, oneChannel));
    // Two places, but none takes an access point.
    Radio stations;
    stations.combinations.push_back({{{2, {NL80211_IFTYPE_STATION}}}, 2, 1});
    EXPECT_FALSE(AllowsApWithStation(stations, oneChannel));
}

TEST(Nl80211Interface, ReadsNameRadioModeAndChannel) {
    Message m(NL80211_CMD_NEW_INTERFACE);
    // The interface sits on radio 3 in station mode at 2437 MHz.
    m.U32(NL80211_ATTR_IFINDEX, 7).Text(NL80211_ATTR_IFNAME, "wlp2s0").U32(NL80211_ATTR_WIPHY, 3);
    m.U32(NL80211_ATTR_IFTYPE, NL80211_IFTYPE_STATION).U32(NL80211_ATTR_WIPHY_FREQ, 2437);
    RadioInterface interface;
    ASSERT_TRUE(ParseInterfaceMessage(m.Bytes(), interface));
    EXPECT_EQ(interface.ifindex, 7U);
    EXPECT_EQ(interface.name, "wlp2s0");
    EXPECT_EQ(interface.radio, 3U);
    EXPECT_EQ(interface.mode, static_cast<std::uint32_t>(NL80211_IFTYPE_STATION));
    // 2437 MHz maps to channel 6.
    EXPECT_EQ(MhzChannel(interface.mhz), 6U);
}

TEST(Nl80211Channels, NumbersAndFrequenciesGoBothWaysOnBothBands) {
    // Checks the 2.4 GHz edges, including 14, and 5 GHz numbers, both ways.
    for (const unsigned channel : {1U, 6U, 13U, 14U, 36U, 149U}) {
        EXPECT_EQ(MhzChannel(ChannelMhz(channel)), channel) << channel;
    }
    EXPECT_EQ(ChannelMhz(36), 5180U);
    // Numbers that match no channel give 0.
    EXPECT_EQ(ChannelMhz(0), 0U);
    EXPECT_EQ(ChannelMhz(20), 0U);
}

TEST(Nl80211Messages, RefusesTruncatedAttributesAndOtherCommands) {
    Message m(NL80211_CMD_NEW_WIPHY);
    m.U32(NL80211_ATTR_WIPHY, 0).Open(NL80211_ATTR_SUPPORTED_IFTYPES).Flag(NL80211_IFTYPE_AP).Close();
    std::vector<std::byte> bytes = m.Bytes();
    std::vector<Radio> radios;
    // A nested attribute that claims more than the message holds.
    std::vector<std::byte> broken = bytes;
    const std::uint16_t tooLong = 200;
    // Past both headers the first attribute, the 8-byte WIPHY u32, ends at NLA_HDRLEN + 4. That is
    // where the length of the SUPPORTED_IFTYPES nest begins, and it is overwritten with 200.
    std::memcpy(broken.data() + NLMSG_HDRLEN + GENL_HDRLEN + NLA_HDRLEN + 4, &tooLong, sizeof tooLong);
    EXPECT_FALSE(ParseRadioMessage(broken, radios));
    // A header longer than what was received.
    EXPECT_FALSE(ParseRadioMessage(std::span(bytes).first(bytes.size() - 4), radios));
    RadioInterface interface;
    // A NEW_WIPHY message is not read as an interface.
    EXPECT_FALSE(ParseInterfaceMessage(bytes, interface));
    // The undamaged bytes parse, so the refusals above come from the damage alone.
    EXPECT_TRUE(ParseRadioMessage(bytes, radios));
}

} // namespace
} // namespace pondwick::hostd
