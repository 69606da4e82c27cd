#include "HistoryFixture.h"

#include <atomic>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

namespace pondwick::history::test {
namespace {

// Two windows of one user write the same file at once, each reading the machine's counters as they grow; the
// one that finds the file busy waits its turn rather than drop its share, and no byte counts twice.
TEST_F(HistoryTest, TwoWindowsWritingAtOnceLoseNothingAndCountNothingTwice) {
    ASSERT_NE(OpenHistory(), nullptr); // laid out before the race, which is about writes
    constexpr int kRounds = 200;
    std::atomic<std::uint64_t> counters{0}; // the machine's, for the phone: every reading finds them grown
    auto window = [&](std::vector<int>& newDevices) {
        auto history = OpenHistory();
        ASSERT_NE(history, nullptr);
        for (int i = 0; i < kRounds; ++i) {
            const MacAddress device{2, 0, 0, 0, 0, static_cast<unsigned char>(i)};
            if (history->RecordJoin(device, i)) {
                newDevices.push_back(i);
            }
            const std::int64_t begun = history->BeginReading();
            const std::uint64_t reading = counters += 11;
            history->AddReadings(begun, {{kPhone, reading, 10 * reading}});
            AddReading(*history, device, 1, 2);
        }
    };
    std::vector<int> firstNew, secondNew;
    {
        auto history = OpenHistory();
        history->RecordJoin(kPhone, 0);
    }
    std::thread first(window, std::ref(firstNew));
    std::thread second(window, std::ref(secondNew));
    first.join();
    second.join();

    auto history = OpenHistory();
    ASSERT_NE(history, nullptr);
    // A window's last reading may have been overtaken and dropped; the next one any window takes counts it.
    ASSERT_TRUE(AddReading(*history, kPhone, counters, 10 * counters));
    EXPECT_EQ(history->Find(kPhone)->received, 2 * kRounds * 11u);
    EXPECT_EQ(history->Find(kPhone)->sent, 2 * kRounds * 110u);
    EXPECT_EQ(history->Find(MacAddress{2, 0, 0, 0, 0, 7})->received, 1u);
    EXPECT_EQ(firstNew.size() + secondNew.size(), static_cast<std::size_t>(kRounds))
        << "each device alerts once";
    EXPECT_EQ(history->All().size(), kRounds + 1u);
}

// Two windows started together both find the new file empty; the one that lays it out second must find the
// first one's layout instead of failing.
TEST_F(HistoryTest, TwoWindowsMakingTheFileAtOnceBothOpenIt) {
    for (int round = 0; round < 10; ++round) {
        const std::string path = m_folder.Path() + "/new" + std::to_string(round) + ".sqlite3";
        std::latch start(2);
        std::string errors[2];
        bool opened[2] = {false, false};
        auto window = [&](int i) {
            start.arrive_and_wait();
            opened[i] = DeviceHistory::Open(path, errors[i]) != nullptr;
        };
        std::thread first(window, 0);
        std::thread second(window, 1);
        first.join();
        second.join();
        EXPECT_TRUE(opened[0]) << errors[0];
        EXPECT_TRUE(opened[1]) << errors[1];
    }
}

} // namespace
} // namespace pondwick::history::test
