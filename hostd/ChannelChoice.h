// The channel the hotspot starts on. A radio that is also connected as a station can host a network beside
// it only on the station's channel (when its interface combinations allow both at all), and the regulatory
// domain may forbid starting a network on the configured channel. Pure: the caller reads the radios.
#pragma once

#include "hostd/Nl80211Socket.h"

#include <optional>
#include <string>

namespace pondwick::hostd {

struct ChannelChoice {
    unsigned channel = 0;
    std::string reason; // one line for the log
};

// `snapshot`: nullopt when nl80211 could not be read; the configured channel stays then.
ChannelChoice ChooseChannel(const std::optional<RadioSnapshot>& snapshot, const std::string& interface,
                            unsigned configured);

} // namespace pondwick::hostd
