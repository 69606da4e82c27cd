// The console runner over the system's own processes and pipes, with the system's command interpreter as the
// child.
#include "clients/RunConsoleCommand.h"

#include "platform/process/process.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace process = pondwick::process;

// Long enough for any run that is not stuck; it only keeps a stuck run from hanging the test.
constexpr DWORD kStuckAfterMs = 60000;

WString Child() {
    return process::ProgramFolder() + TEXT("\\pondwick_console_child.exe");
}

WString ChildLine(WStringView arguments) {
    return TEXT("\"") + Child() + TEXT("\" ") + WString(arguments);
}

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

TEST(RunConsoleCommandOnWindows, ABareProgramNameIsTheSystemFoldersProgram) {
    WCHAR folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    const WString system(folder, length);
    static const struct {
        const WCHAR* line;
        const WCHAR* expected; // after the system folder and a backslash; null: none
    } kCases[] = {
        {TEXT("netsh wlan set hostednetwork mode=allow"), TEXT("netsh.exe")},
        {TEXT("arp -a"), TEXT("arp.exe")},
        {TEXT("  \"arp\" -a"), TEXT("arp.exe")},
        {TEXT("ARP.EXE -a"), TEXT("ARP.EXE")},
        {TEXT("netsh.com"), TEXT("netsh.com")},
        {TEXT(".\\netsh wlan"), nullptr},
        {TEXT("tools/netsh"), nullptr},
        {TEXT("C:netsh"), nullptr},
        {TEXT("\"C:\\Program Files\\x.exe\" /y"), nullptr},
        {TEXT(""), nullptr},
        {TEXT("   "), nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        const WString expected = c.expected == nullptr ? WString() : system + TEXT('\\') + c.expected;
        EXPECT_EQ(process::ResolveProgram(c.line), expected);
    }
}

// Copies of a program under the names of the system's tools, in the current folder and beside the test
// program, where the system's own search would find them first; all removed again, and the current folder
// given back, however the test ends.
class PlantedTools : public ::testing::Test {
protected:
    void SetUp() override {
        WCHAR temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        m_folder = WString(temp, length) + TEXT("pondwick-planted-") + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        m_previous.resize(MAX_PATH);
        m_previous.resize(GetCurrentDirectoryW(MAX_PATH, m_previous.data()));
        ASSERT_TRUE(SetCurrentDirectoryW(m_folder.c_str()));
        for (const WString& folder : {m_folder, process::ProgramFolder()}) {
            for (const WCHAR* name : {TEXT("netsh.exe"), TEXT("arp.exe")}) {
                const WString path = folder + TEXT('\\') + name;
                ASSERT_TRUE(CopyFileW(Child().c_str(), path.c_str(), FALSE)) << GetLastError();
                m_planted.push_back(path);
            }
        }
    }
    void TearDown() override {
        SetCurrentDirectoryW(m_previous.c_str());
        for (const WString& path : m_planted) {
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(m_folder.c_str());
    }

    WString m_folder;
    WString m_previous;
    std::vector<WString> m_planted;
};

TEST_F(PlantedTools, AreNotRunInPlaceOfTheSystemsTools) {
    // The planted copies do run when named by their path, so a run of one below would show.
    std::string output;
    WString line = TEXT("\"") + m_planted.front() + TEXT("\" wlan show");
    ASSERT_TRUE(RunConsoleCommand(line.c_str(), &output));
    ASSERT_EQ(output, "planted\r\n");

    for (const WCHAR* tool :
         {TEXT("netsh interface ip delete arpcache"), TEXT("netsh wlan set hostednetwork mode=allow"),
          TEXT("arp -a"), TEXT("arp.exe -a")}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(tool)));
        output = "left over";
        EXPECT_TRUE(RunConsoleCommand(tool, &output));
        EXPECT_EQ(output.find("planted"), std::string::npos) << output;
    }
}

// Two runs at once, one of them slow: the slow run's child is started just as the fast run's child is about
// to be, while the fast run's pipe ends are ready to be inherited. A child that inherited them would keep the
// fast run's output open until it ends, and it ends only when the test lets it go, after the fast run.
struct ConcurrentRuns {
    HANDLE ready = nullptr; // set by the slow child once it runs
    HANDLE slowEnded = nullptr;
    WString slowLine;
    std::string slowOutput;
    std::thread slow;
    bool started = false; // on the fast run's thread only

    static void StartSlowRun(void* context) {
        auto* runs = static_cast<ConcurrentRuns*>(context);
        if (runs->started) {
            return; // the slow run's own start
        }
        runs->started = true;
        runs->slow = std::thread([runs] {
            RunConsoleCommand(runs->slowLine.c_str(), &runs->slowOutput);
            SetEvent(runs->slowEnded);
        });
        const HANDLE either[] = {runs->ready, runs->slowEnded};
        WaitForMultipleObjects(2, either, FALSE, INFINITE); // blocks until the slow child runs (or failed)
    }
};

TEST(RunConsoleCommandOnWindows, ARunsOutputEndsWithItsOwnChildNotWithAConcurrentRunsChild) {
    const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
    const WString readyName = TEXT("pondwick-slow-ready-") + suffix;
    const WString goName = TEXT("pondwick-slow-go-") + suffix;
    ConcurrentRuns runs;
    runs.ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, goName.c_str());
    runs.slowEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE fastEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(runs.ready != nullptr && go != nullptr && runs.slowEnded != nullptr && fastEnded != nullptr);
    runs.slowLine = ChildLine(TEXT("--ready ") + readyName + TEXT(" --go ") + goName + TEXT(" --say slow"));

    process::testing::SetBeforeChildStarts(&ConcurrentRuns::StartSlowRun, &runs);
    std::string fastOutput;
    bool fastRan = false;
    std::thread fast([&] {
        const WString line = ChildLine(TEXT("--say fast"));
        fastRan = RunConsoleCommand(line.c_str(), &fastOutput);
        SetEvent(fastEnded);
    });
    const DWORD fastWait = WaitForSingleObject(fastEnded, kStuckAfterMs); // blocks
    process::testing::SetBeforeChildStarts(nullptr, nullptr);
    // Only now may the slow child end.
    SetEvent(go);
    fast.join();
    if (runs.slow.joinable()) {
        runs.slow.join();
    }

    EXPECT_EQ(fastWait, WAIT_OBJECT_0) << "the fast run's output stayed open while the slow child ran";
    EXPECT_TRUE(runs.started);
    EXPECT_TRUE(fastRan);
    EXPECT_EQ(fastOutput, "fast\r\n");
    EXPECT_EQ(runs.slowOutput, "slow\r\n");
    for (HANDLE event : {runs.ready, go, runs.slowEnded, fastEnded}) {
        CloseHandle(event);
    }
}

} // namespace
