#include "platform/os/debug.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Standard error is chosen once per process, so the calls run in a child process of their own.
TEST(DebugOutput, EachCallIsOneLineOnStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("PONDWICK_DEBUG", "1", 1);
            OutputDebugStringA(
                "[07/03/2021:09: 5:07] Device \"02-11-22-33-44-01\" joined the hosted network");
            OutputDebugStringW(TEXT("Ok."));
            OutputDebugStringA("ends in a line break\n");
            OutputDebugStringA("ends in CR LF\r\n");
            OutputDebugStringA("");
            OutputDebugStringA("last");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^\\[07/03/2021:09: 5:07\\] Device \"02-11-22-33-44-01\" joined the hosted network\nOk\\.\n"
        "ends in a line break\nends in CR LF\n\nlast\n$");
}

} // namespace
