// Asks the kernel's nl80211 (through generic netlink directly: the few requests need no library) for the
// radios and their interfaces. A computer without a wireless driver has no nl80211 at all.
#pragma once

#include "hostd/Nl80211.h"

#include <optional>
#include <vector>

namespace pondwick::hostd {

struct RadioSnapshot {
    std::vector<Radio> radios;
    std::vector<RadioInterface> interfaces;
};

// nullopt when the kernel has no nl80211 or does not answer within a second. Blocks.
std::optional<RadioSnapshot> ReadRadios();

} // namespace pondwick::hostd
