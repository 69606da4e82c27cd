/*
 * Opens the fixture's history file and fails the test with the open's error text when it returns
 * null.
 */
#include "HistoryFixture.h"

namespace pondwick::history::test {

std::unique_ptr<DeviceHistory> HistoryTest::OpenHistory() const {
    std::string error;
    auto history = DeviceHistory::Open(Path(), error);
    EXPECT_NE(history, nullptr) << error;
    return history;
}

} // namespace pondwick::history::test
