// The console runner over the system's own processes and pipes, with the system's command interpreter as the
// child.
#include "clients/RunConsoleCommand.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::string Numbers(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i) {
        text += std::to_string(i) + "\r\n";
    }
    return text;
}

TEST(RunConsoleCommandOnWindows, CapturesStandardOutputAndErrorInTheOrderWritten) {
    std::string output = "left over";
    ASSERT_TRUE(RunConsoleCommand(TEXT("cmd /c echo one& echo two 1>&2& echo three"), &output));
    EXPECT_EQ(output, "one\r\ntwo \r\nthree\r\n");
}

TEST(RunConsoleCommandOnWindows, MoreThanAPipeHoldsIsDrainedWhileTheChildRuns) {
    std::string output;
    ASSERT_TRUE(RunConsoleCommand(TEXT("cmd /c for /l %i in (1,1,3000) do @echo %i"), &output));
    EXPECT_EQ(output, Numbers(3000));
}

TEST(RunConsoleCommandOnWindows, AChildReadingItsInputMeetsTheEndAtOnce) {
    std::string output;
    ASSERT_TRUE(RunConsoleCommand(TEXT("cmd /c set /p line=& echo done"), &output));
    EXPECT_EQ(output, "done\r\n");
}

TEST(RunConsoleCommandOnWindows, AMissingProgramStartsNothingAndLeavesTheOutputAlone) {
    std::string output = "untouched";
    EXPECT_FALSE(RunConsoleCommand(TEXT("pondwick-no-such-program-here.exe /x"), &output));
    EXPECT_EQ(output, "untouched");
    EXPECT_FALSE(RunConsoleCommand(nullptr, &output));
}

TEST(RunConsoleCommandOnWindows, ConcurrentRunsShareNothing) {
    std::string first;
    std::string second;
    std::thread other([&] { RunConsoleCommand(TEXT("cmd /c for /l %i in (1,1,500) do @echo %i"), &first); });
    RunConsoleCommand(TEXT("cmd /c for /l %i in (1,1,700) do @echo %i"), &second);
    other.join();
    EXPECT_EQ(first, Numbers(500));
    EXPECT_EQ(second, Numbers(700));
}

} // namespace
