// A history file of the test's own in a private folder, and the MAC addresses the tests use.
#pragma once

#include "history/DeviceHistory.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace pondwick::history::test {

inline constexpr MacAddress kPhone{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
inline constexpr MacAddress kLaptop{0xAC, 0xDE, 0x48, 0x00, 0x11, 0x22};

// One reading of the machine's counters for one device, taken and added at once.
inline bool AddReading(DeviceHistory& history, const MacAddress& mac, std::uint64_t received,
                       std::uint64_t sent) {
    return history.AddReadings(history.BeginReading(), {{mac, received, sent}});
}

class HistoryTest : public ::testing::Test {
protected:
    // The file sits two folders deep, neither of which exists yet.
    std::string Path() const { return m_folder.Path() + "/data/pondwick/history.sqlite3"; }
    // Opens the file; fails the test (and returns null) when it cannot.
    std::unique_ptr<DeviceHistory> OpenHistory() const;

    pondwick::test::PrivateFolder m_folder{"pondwick-history"};
};

} // namespace pondwick::history::test
