/*
 * Decodes nl80211 generic netlink messages into Radio and RadioInterface values and answers
 * questions about them. MessageAttributes checks both headers and the command, then Attributes
 * splits a flat list. Nested lists (modes, combinations, limits, bands, frequencies) are read by
 * helpers that call Attributes again one level down. A length error at any level makes the whole
 * message false. ParseRadioMessage merges the messages of a split dump by radio index into the
 * caller's vector. The channel helpers convert between channel numbers and MHz and pick a 2.4 GHz
 * channel the regulatory flags allow.
 */
#include "hostd/Nl80211.h"

#include <algorithm>
#include <cstring>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>

namespace pondwick::hostd {

namespace {

// One attribute: its type (without the nested/byte-order flags) and payload.
struct Attribute {
    std::uint16_t type = 0;
    std::span<const std::byte> payload;
};

// The attributes laid one after another in `data`, each padded to four bytes. False when one runs past the
// end: a message the kernel did not send as documented is read not at all rather than half.
bool Attributes(std::span<const std::byte> data, std::vector<Attribute>& out) {
    // `out` is cleared so one vector can be reused. On false it may still hold the attributes read
    // before the bad one.
    out.clear();
    while (data.size() >= NLA_HDRLEN) {
        nlattr header;
        std::memcpy(&header, data.data(), sizeof header);
        if (header.nla_len < NLA_HDRLEN || header.nla_len > data.size()) {
            return false;
        }
        out.push_back({static_cast<std::uint16_t>(header.nla_type & NLA_TYPE_MASK),
                       data.subspan(NLA_HDRLEN, header.nla_len - NLA_HDRLEN)});
        // The step is clamped so that a last attribute without padding ends the loop instead of
        // overrunning the span.
        const std::size_t step = std::min<std::size_t>(NLA_ALIGN(header.nla_len), data.size());
        data = data.subspan(step);
    }
    return true;
}

// The value is read in host byte order. A payload shorter than four bytes gives nullopt, and extra
// bytes are ignored.
std::optional<std::uint32_t> U32(const Attribute& a) {
    if (a.payload.size() < sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, a.payload.data(), sizeof value);
    return value;
}

// The text is cut at the first NUL, or taken whole when there is none.
std::string Text(const Attribute& a) {
    std::string text(reinterpret_cast<const char*>(a.payload.data()), a.payload.size());
    const auto zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

// The attributes after the netlink and generic netlink headers of a message with `command`.
bool MessageAttributes(std::span<const std::byte> message, std::uint8_t command,
                       std::vector<Attribute>& out) {
    if (message.size() < NLMSG_HDRLEN + GENL_HDRLEN) {
        return false;
    }
    nlmsghdr header;
    std::memcpy(&header, message.data(), sizeof header);
    // The length must hold both headers and fit in the bytes received.
    if (header.nlmsg_len < NLMSG_HDRLEN + GENL_HDRLEN || header.nlmsg_len > message.size()) {
        return false;
    }
    genlmsghdr genl;
    std::memcpy(&genl, message.data() + NLMSG_HDRLEN, sizeof genl);
    // A message for another command is refused, so a reply of the wrong kind is never read as this
    // one.
    if (genl.cmd != command) {
        return false;
    }
    // The attributes run from after the two headers to nlmsg_len. Bytes beyond that are ignored.
    return Attributes(
        message.subspan(NLMSG_HDRLEN + GENL_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN - GENL_HDRLEN), out);
}

// A nested list of flags whose types are the members (interface modes).
bool Modes(const Attribute& a, std::vector<std::uint32_t>& modes) {
    // The modes are appended to `modes`, not put in its place. Each nested attribute is a flag
    // whose type is the mode.
    std::vector<Attribute> inner;
    if (!Attributes(a.payload, inner)) {
        return false;
    }
    for (const Attribute& mode : inner) {
        modes.push_back(mode.type);
    }
    return true;
}

bool Limit(const Attribute& a, InterfaceLimit& limit) {
    std::vector<Attribute> inner;
    if (!Attributes(a.payload, inner)) {
        return false;
    }
    for (const Attribute& field : inner) {
        if (field.type == NL80211_IFACE_LIMIT_MAX) {
            // A missing or short maximum counts as 0, which later makes the limit admit nothing.
            limit.max = U32(field).value_or(0);
        } else if (field.type == NL80211_IFACE_LIMIT_TYPES && !Modes(field, limit.modes)) {
            return false;
        }
    }
    return true;
}

bool Combinations(const Attribute& a, std::vector<InterfaceCombination>& combinations) {
    std::vector<Attribute> list;
    if (!Attributes(a.payload, list)) {
        return false;
    }
    // Each list entry is one combination, itself a nested set of fields that are read
    // independently.
    for (const Attribute& entry : list) {
        std::vector<Attribute> fields;
        if (!Attributes(entry.payload, fields)) {
            return false;
        }
        InterfaceCombination combination;
        for (const Attribute& field : fields) {
            if (field.type == NL80211_IFACE_COMB_LIMITS) {
                std::vector<Attribute> limits;
                if (!Attributes(field.payload, limits)) {
                    return false;
                }
                for (const Attribute& limitAttribute : limits) {
                    InterfaceLimit limit;
                    if (!Limit(limitAttribute, limit)) {
                        return false;
                    }
                    combination.limits.push_back(std::move(limit));
                }
            } else if (field.type == NL80211_IFACE_COMB_MAXNUM) {
                combination.maxInterfaces = U32(field).value_or(0);
            } else if (field.type == NL80211_IFACE_COMB_NUM_CHANNELS) {
                // A missing channel count stays 0, which AllowsApWithStation treats like one
                // channel.
                combination.channels = U32(field).value_or(0);
            }
        }
        combinations.push_back(std::move(combination));
    }
    return true;
}

// The data nests as bands, then each band's frequency list, then each frequency's attributes. The
// flag attributes matter by being present, not by their payload.
bool Bands(const Attribute& a, std::vector<RadioChannel>& channels) {
    std::vector<Attribute> bands;
    if (!Attributes(a.payload, bands)) {
        return false;
    }
    for (const Attribute& band : bands) {
        std::vector<Attribute> fields;
        if (!Attributes(band.payload, fields)) {
            return false;
        }
        for (const Attribute& field : fields) {
            if (field.type != NL80211_BAND_ATTR_FREQS) {
                continue;
            }
            std::vector<Attribute> frequencies;
            if (!Attributes(field.payload, frequencies)) {
                return false;
            }
            for (const Attribute& frequency : frequencies) {
                std::vector<Attribute> flags;
                if (!Attributes(frequency.payload, flags)) {
                    return false;
                }
                RadioChannel channel;
                for (const Attribute& flag : flags) {
                    if (flag.type == NL80211_FREQUENCY_ATTR_FREQ) {
                        channel.mhz = U32(flag).value_or(0);
                    } else if (flag.type == NL80211_FREQUENCY_ATTR_DISABLED) {
                        channel.disabled = true;
                    } else if (flag.type == NL80211_FREQUENCY_ATTR_NO_IR) {
                        channel.noIr = true;
                    } else if (flag.type == NL80211_FREQUENCY_ATTR_RADAR) {
                        channel.radar = true;
                    }
                }
                // A frequency entry without its MHz value is dropped.
                if (channel.mhz != 0) {
                    channels.push_back(channel);
                }
            }
        }
    }
    return true;
}

// A channel the radio does not list (null) is never permitted.
bool Permits(const RadioChannel* channel) {
    return channel != nullptr && !channel->disabled && !channel->noIr && !channel->radar;
}

} // namespace

bool Radio::Supports(std::uint32_t mode) const {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// The pointer points into `channels` and stays valid only until that vector changes.
const RadioChannel* Radio::Channel(std::uint32_t mhz) const {
    for (const RadioChannel& channel : channels) {
        if (channel.mhz == mhz) {
            return &channel;
        }
    }
    return nullptr;
}

bool ParseRadioMessage(std::span<const std::byte> message, std::vector<Radio>& radios) {
    std::vector<Attribute> attributes;
    if (!MessageAttributes(message, NL80211_CMD_NEW_WIPHY, attributes)) {
        return false;
    }
    // If the radio index repeats, the last one is used.
    std::optional<std::uint32_t> index;
    for (const Attribute& a : attributes) {
        if (a.type == NL80211_ATTR_WIPHY) {
            index = U32(a);
        }
    }
    if (!index) {
        return false;
    }
    // A split dump sends one radio over several messages with the same index, so an existing entry
    // is extended rather than duplicated.
    auto it = std::find_if(radios.begin(), radios.end(), [&](const Radio& r) { return r.index == *index; });
    if (it == radios.end()) {
        radios.push_back({});
        // push_back may move the elements, so the iterator is taken again from the new end.
        it = radios.end() - 1;
        it->index = *index;
    }
    Radio& radio = *it;
    // The name is overwritten, while modes, combinations and channels add to what earlier messages
    // for this radio gave. On false, the radio may already be partly changed.
    for (const Attribute& a : attributes) {
        bool ok = true;
        if (a.type == NL80211_ATTR_WIPHY_NAME) {
            radio.name = Text(a);
        } else if (a.type == NL80211_ATTR_SUPPORTED_IFTYPES) {
            ok = Modes(a, radio.modes);
        } else if (a.type == NL80211_ATTR_INTERFACE_COMBINATIONS) {
            ok = Combinations(a, radio.combinations);
        } else if (a.type == NL80211_ATTR_WIPHY_BANDS) {
            ok = Bands(a, radio.channels);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool ParseInterfaceMessage(std::span<const std::byte> message, RadioInterface& interface) {
    std::vector<Attribute> attributes;
    if (!MessageAttributes(message, NL80211_CMD_NEW_INTERFACE, attributes)) {
        return false;
    }
    // Fields whose attribute is absent keep the caller's values. The message counts only if it
    // carries an interface index.
    bool haveIndex = false;
    for (const Attribute& a : attributes) {
        if (a.type == NL80211_ATTR_IFINDEX) {
            interface.ifindex = U32(a).value_or(0);
            haveIndex = true;
        } else if (a.type == NL80211_ATTR_IFNAME) {
            interface.name = Text(a);
        } else if (a.type == NL80211_ATTR_WIPHY) {
            interface.radio = U32(a).value_or(0);
        } else if (a.type == NL80211_ATTR_IFTYPE) {
            interface.mode = U32(a).value_or(0);
        } else if (a.type == NL80211_ATTR_WIPHY_FREQ) {
            interface.mhz = U32(a).value_or(0);
        }
    }
    return haveIndex;
}

bool AllowsApWithStation(const Radio& radio, bool& oneChannel) {
    bool allowed = false;
    // oneChannel starts true and is cleared by any fitting combination that allows more than one
    // channel. When nothing fits it stays true, and false is returned.
    oneChannel = true;
    for (const InterfaceCombination& combination : radio.combinations) {
        // A combination must allow at least two interfaces at once.
        if (combination.maxInterfaces < 2) {
            continue;
        }
        // Each interface takes a place in a limit that names its mode; both fit when two different limits
        // take them, or one limit takes both and has room for two.
        bool fits = false;
        for (std::size_t i = 0; i < combination.limits.size() && !fits; ++i) {
            const InterfaceLimit& ap = combination.limits[i];
            if (std::find(ap.modes.begin(), ap.modes.end(), NL80211_IFTYPE_AP) == ap.modes.end()) {
                continue;
            }
            for (std::size_t j = 0; j < combination.limits.size() && !fits; ++j) {
                const InterfaceLimit& sta = combination.limits[j];
                const bool hasStation =
                    std::find(sta.modes.begin(), sta.modes.end(), NL80211_IFTYPE_STATION) != sta.modes.end();
                // Limits {AP, max 1} and {station, max 1} fit with i = 0 and j = 1. A single limit
                // {AP, station} with max 1 has i == j and needs max >= 2, so it does not fit.
                fits = hasStation && (i != j ? ap.max >= 1 && sta.max >= 1 : ap.max >= 2);
            }
        }
        if (fits) {
            allowed = true;
            if (combination.channels > 1) {
                oneChannel = false;
            }
        }
    }
    return allowed;
}

std::uint32_t ChannelMhz(unsigned channel) {
    if (channel >= 1 && channel <= 13) {
        // Channel 1 gives 2412 MHz and channel 13 gives 2472. Channel 36 gives 5180 on the 5 GHz
        // branch, and channel 14 is the lone 2484.
        return 2407 + 5 * channel;
    }
    if (channel >= 32 && channel <= 177) {
        return 5000 + 5 * channel;
    }
    return channel == 14 ? 2484 : 0;
}

unsigned MhzChannel(std::uint32_t mhz) {
    if (mhz == 2484) {
        return 14;
    }
    if (mhz >= 2412 && mhz <= 2472) {
        // The reverse of ChannelMhz: 2437 gives 6 and 5180 gives 36.
        return (mhz - 2407) / 5;
    }
    if (mhz >= 5000 && mhz <= 5900) {
        return (mhz - 5000) / 5;
    }
    return 0;
}

unsigned FirstPermittedChannel(const Radio& radio) {
    // Channels 1, 6 and 11 are tried before the rest. Channel 14 is never tried.
    for (const unsigned channel : {1U, 6U, 11U, 2U, 3U, 4U, 5U, 7U, 8U, 9U, 10U, 12U, 13U}) {
        if (Permits(radio.Channel(ChannelMhz(channel)))) {
            return channel;
        }
    }
    return 0;
}

} // namespace pondwick::hostd
