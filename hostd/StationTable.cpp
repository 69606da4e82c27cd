/*
 * Keeps the stations in a vector in join order and finds them by linear search, so each address is
 * held at most once. Resync is built on Join and Leave, which means every change it reports is one
 * that actually altered the table.
 */
#include "hostd/StationTable.h"

#include <algorithm>

namespace pondwick::hostd {

bool StationTable::Join(const StationAddress& address) {
    if (std::find(m_stations.begin(), m_stations.end(), address) != m_stations.end()) {
        return false;
    }
    m_stations.push_back(address);
    return true;
}

bool StationTable::Leave(const StationAddress& address) {
    const auto it = std::find(m_stations.begin(), m_stations.end(), address);
    if (it == m_stations.end()) {
        return false;
    }
    m_stations.erase(it);
    return true;
}

std::vector<StationTable::Change> StationTable::Resync(const std::vector<StationAddress>& present) {
    std::vector<Change> changes;
    // The loop runs over a copy because Leave erases from m_stations, and erasing would break
    // iteration over the vector itself.
    for (const StationAddress& known : std::vector<StationAddress>(m_stations)) {
        if (std::find(present.begin(), present.end(), known) == present.end()) {
            Leave(known);
            changes.push_back({known, false});
        }
    }
    for (const StationAddress& address : present) {
        // Join returns false for an address that is already held, including one repeated within
        // `present`, so a repeat adds no change.
        if (Join(address)) {
            changes.push_back({address, true});
        }
    }
    return changes;
}

} // namespace pondwick::hostd
