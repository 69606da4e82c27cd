// The hosted network's peers as the program was told of them: each join and each leave once, and a resync
// that turns the table into hostapd's own list with the fewest changes.
#pragma once

#include "hostd/HostapdMessages.h"

#include <vector>

namespace pondwick::hostd {

class StationTable {
public:
    struct Change {
        StationAddress address;
        bool joined;
    };

    // True when the table changed: hostapd repeats itself on reauthentication.
    bool Join(const StationAddress& address);
    bool Leave(const StationAddress& address);
    // The changes that make the table hold exactly `present` (repeats count once): leaves first, then
    // joins in the order given. The table is changed too.
    std::vector<Change> Resync(const std::vector<StationAddress>& present);
    void Clear() { m_stations.clear(); }

    const std::vector<StationAddress>& Stations() const { return m_stations; }

private:
    std::vector<StationAddress> m_stations; // in the order they joined
};

} // namespace pondwick::hostd
