/*
 * Tests the clock functions: a time fixed with SetFixedTime is what _time64 returns and stores.
 * _localtime64_s breaks a time into fields, and on a negative time, a forced failure or a null
 * argument it returns EINVAL with every field set to -1.
 */
#include "platform/os/clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // UTC with tzset makes the expected fields independent of the machine's own zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        // Resets the fixed time and the forced failure so that later tests see the real clock.
        pondwick::os::SetFixedTime(std::nullopt);
        pondwick::os::SetLocalTimeFailure(false);
    }
};

TEST_F(ClockTest, FixedTimeIsWhatTheClockSays) {
    pondwick::os::SetFixedTime(1700000000);
    __time64_t stored = 0;
    EXPECT_EQ(_time64(&stored), 1700000000);
    EXPECT_EQ(stored, 1700000000);
    EXPECT_EQ(_time64(nullptr), 1700000000);
}

TEST_F(ClockTest, BreaksTimeDownOrFailsWithEveryFieldMarked) {
    // tm_year counts years from 1900 and tm_mon counts months from zero, so time 0 gives year 70,
    // month 0, day 1.
    static const struct {
        __time64_t time;
        bool failing;
        int result;
        int year, month, day, hour, minute, second;
    } kCases[] = {
        {0, false, 0, 70, 0, 1, 0, 0, 0},
        {1700000000, false, 0, 123, 10, 14, 22, 13, 20},
        {951782400, false, 0, 100, 1, 29, 0, 0, 0}, // a leap day
        {-1, false, EINVAL, -1, -1, -1, -1, -1, -1},
        {1700000000, true, EINVAL, -1, -1, -1, -1, -1, -1},
    };
    for (const auto& c : kCases) {
        pondwick::os::SetLocalTimeFailure(c.failing);
        // Zeroed every round, so the -1 values in failing cases must have been written by the
        // call.
        std::tm parts{};
        EXPECT_EQ(_localtime64_s(&parts, &c.time), c.result) << c.time;
        EXPECT_EQ(parts.tm_year, c.year) << c.time;
        EXPECT_EQ(parts.tm_mon, c.month) << c.time;
        EXPECT_EQ(parts.tm_mday, c.day) << c.time;
        EXPECT_EQ(parts.tm_hour, c.hour) << c.time;
        EXPECT_EQ(parts.tm_min, c.minute) << c.time;
        EXPECT_EQ(parts.tm_sec, c.second) << c.time;
    }
    std::tm parts{};
    EXPECT_EQ(_localtime64_s(&parts, nullptr), EINVAL);
    EXPECT_EQ(parts.tm_year, -1);
    EXPECT_EQ(_localtime64_s(nullptr, &kCases[0].time), EINVAL);
}

} // namespace
