/*
 * Checks that LogActivity writes each message as a single debug-output line that starts with a
 * bracketed local-time stamp. The fixture pins the clock and time zone and collects every
 * debug-output string into lines. TearDown removes the capture, releases the fixed clock and
 * clears the local-time failure switch, so a failing-breakdown case cannot affect later tests.
 */
#include "app/PondwickDlg.h"
#include "platform/os/clock.h"
#include "platform/os/debug.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 2021-07-03 09:05:07 UTC.
constexpr __time64_t kJuly3rd2021 = 1625303107;

class LogActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With TZ set to UTC the local breakdown equals the fixed UTC instant, so the expected
        // stamps do not depend on the host's zone; tzset makes the C library pick up the change.
        setenv("TZ", "UTC", 1);
        tzset();
        pondwick::os::SetFixedTime(kJuly3rd2021);
        pondwick::os::SetDebugOutputCapture([this](std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        pondwick::os::SetDebugOutputCapture({});
        pondwick::os::SetFixedTime(std::nullopt);
        pondwick::os::SetLocalTimeFailure(false);
    }

    CPondwickDlg dlg;
    std::vector<std::string> lines;
};

TEST_F(LogActivityTest, StampsTheLineWithTheLocalTime) {
    static const struct {
        __time64_t time;
        bool breakdownFails;
        const WCHAR* text;
        std::string expected;
    } kCases[] = {
        // A space, not a zero, pads the minute.
        {kJuly3rd2021, false, TEXT("Hosted network is now started."),
         "[07/03/2021:09: 5:07] Hosted network is now started."},
        {kJuly3rd2021 + 3600 * 14 + 60 * 37 + 2, false, TEXT("x"), "[07/03/2021:23:42:09] x"},
        {kJuly3rd2021, true, TEXT("Device \"0A-1B-2C-3D-4E-5F\" joined the hosted network"),
         "[00/00/0000:-1:-1:-1] Device \"0A-1B-2C-3D-4E-5F\" joined the hosted network"},
        {kJuly3rd2021, false, TEXT(""), "[07/03/2021:09: 5:07] "},
    };
    for (const auto& c : kCases) {
        lines.clear();
        // Each case sets its own time and failure flag, so a case does not inherit the previous
        // case's state.
        pondwick::os::SetFixedTime(c.time);
        pondwick::os::SetLocalTimeFailure(c.breakdownFails);
        dlg.LogActivity(c.text);
        // Asserting exactly one line stops the case before lines[0] is read on an empty vector.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.expected);
    }
}

// The 22-unit stamp plus the text is cut to 1023 units in total, so 1001 of the 2000 'a's remain
// and the 23-unit prefix ends in the first of them.
TEST_F(LogActivityTest, CutsALongLineAt1023Units) {
    const WString text(2000, TEXT('a'));
    dlg.LogActivity(text.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[0].substr(0, 23), "[07/03/2021:09: 5:07] a");
}

} // namespace
