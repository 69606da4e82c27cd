#include "clients/RunConsoleCommand.h"

#include "platform/os/codepage.h"
#include "platform/os/debug.h"
#include "platform/os/fault.h"
#include "platform/process/process.h"
#include "platform/win/errors.h"

#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Prints every descriptor from 3 up that is open in the child shell, without opening one itself.
constexpr char kListOpenDescriptors[] =
    "sh -c \"n=3; while [ $n -lt 1024 ]; do [ -e /proc/$$/fd/$n ] && echo $n; n=$((n+1)); done; true\"";

bool RunLine(const std::string& commandLine, std::string* output) {
    return RunConsoleCommand(pondwick::os::Utf8ToUtf16(commandLine).c_str(), output);
}

int OpenDescriptorCount() {
    DIR* folder = opendir("/proc/self/fd");
    int count = 0;
    while (readdir(folder) != nullptr) {
        ++count;
    }
    closedir(folder);
    return count;
}

bool AnyChildExists() {
    int status;
    return waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

std::string Numbers(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i) {
        text += std::to_string(i) + "\n";
    }
    return text;
}

// Keeps what the child echoes to the debug output, and puts the process's standard output back afterwards.
class RunConsoleCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        pondwick::os::SetDebugOutputCapture([this](std::string_view text) {
            std::lock_guard lock(m_mutex);
            m_debug += text;
        });
    }
    void TearDown() override {
        pondwick::os::SetDebugOutputCapture({});
        SetStdHandle(STD_OUTPUT_HANDLE, m_savedOutput);
        if (m_reader.joinable()) {
            CloseHandle(m_copyWrite);
            m_reader.join();
            CloseHandle(m_copyRead);
        }
        pondwick::os::ClearCallFailures();
    }
    // Like a program started from a console: its standard output is a pipe that a thread of the test drains.
    void WithStandardOutput() {
        ASSERT_TRUE(CreatePipe(&m_copyRead, &m_copyWrite, nullptr, 0));
        m_reader = std::thread([this] {
            char buffer[65536];
            DWORD got = 0;
            while (ReadFile(m_copyRead, buffer, sizeof buffer, &got, nullptr)) {
                m_copied.append(buffer, got);
            }
        });
        SetStdHandle(STD_OUTPUT_HANDLE, m_copyWrite);
    }
    // Everything copied to the standard output so far; ends the copying.
    std::string Copied() {
        SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
        CloseHandle(m_copyWrite);
        m_reader.join();
        CloseHandle(m_copyRead);
        return m_copied;
    }
    std::string Debug() {
        std::lock_guard lock(m_mutex);
        return m_debug;
    }
    // Like the windowed program: no standard output of its own.
    static void WithoutStandardOutput() { SetStdHandle(STD_OUTPUT_HANDLE, nullptr); }

private:
    HANDLE m_savedOutput = nullptr;
    HANDLE m_copyRead = nullptr;
    HANDLE m_copyWrite = nullptr;
    std::thread m_reader;
    std::string m_copied; // written by m_reader until it is joined
    std::mutex m_mutex;
    std::string m_debug; // guarded by m_mutex
};

TEST_F(RunConsoleCommandTest, ReplacesTheOutputWithWhatTheChildPrinted) {
    static const struct {
        const char* commandLine;
        const char* expected;
    } kCases[] = {
        {"sh -c \"printf 'hello\\n'\"", "hello\n"},
        {"sh -c \"echo one; echo two >&2; echo three\"", "one\ntwo\nthree\n"}, // merged in order
        {"sh -c true", ""},
        {"sh -c \"exit 3\"", ""},               // a tool that fails still ran
        {"sh -c \"cat; echo done\"", "done\n"}, // its input is empty and ends at once
        {"sh -c \"printf '%s' 'a   b'\"", "a   b"},
    };
    WithStandardOutput();
    std::string all;
    for (const auto& c : kCases) {
        std::string output = "text from before";
        EXPECT_TRUE(RunLine(c.commandLine, &output)) << c.commandLine;
        EXPECT_EQ(output, c.expected) << c.commandLine;
        all += c.expected;
    }
    EXPECT_EQ(Copied(), all);
    // The program's debug output carries its own lines only, never a child's.
    EXPECT_TRUE(Debug().empty());
}

TEST_F(RunConsoleCommandTest, NullOutputIsStillDrained) {
    WithoutStandardOutput();
    // Far more than a pipe holds: the child could only finish if its output was read.
    EXPECT_TRUE(RunLine("seq 1 100000", nullptr));
    EXPECT_TRUE(Debug().empty());
}

TEST_F(RunConsoleCommandTest, MissingProgramLeavesTheOutputAlone) {
    std::string output = "kept";
    EXPECT_FALSE(RunLine("pondwick-no-such-program --flag", &output));
    EXPECT_EQ(output, "kept");
    EXPECT_FALSE(AnyChildExists());
    EXPECT_TRUE(Debug().empty());
}

TEST_F(RunConsoleCommandTest, FailedSetUpStartsNothingAndLeaksNothing) {
    static const struct {
        const char* call;
        int nth;
    } kCases[] = {
        {"CreatePipe", 1},           {"SetHandleInformation", 1}, {"CreatePipe", 2},
        {"SetHandleInformation", 2}, {"CreateProcessW", 1},
    };
    const int before = OpenDescriptorCount();
    for (const auto& c : kCases) {
        pondwick::os::FailCall(c.call, ERROR_NOT_ENOUGH_MEMORY, c.nth);
        std::string output = "kept";
        EXPECT_FALSE(RunLine("sh -c \"echo ran\"", &output)) << c.call << "/" << c.nth;
        EXPECT_EQ(output, "kept");
        EXPECT_FALSE(AnyChildExists());
        EXPECT_EQ(OpenDescriptorCount(), before);
        pondwick::os::ClearCallFailures();
    }
}

// A windowed program has no standard output; what it captures must not depend on that, nor on how the child
// splits its writes, up to the capture limit.
TEST_F(RunConsoleCommandTest, WithoutStandardOutputEverythingUpToTheLimitIsCaptured) {
    static const struct {
        const char* commandLine;
        std::string expected;
    } kCases[] = {
        {"sh -c \"echo a; sleep 0.2; echo b\"", "a\nb\n"}, // two writes, read apart
        {"seq 1 160000", Numbers(160000)},                 // about 1 MB, within the limit
        {"seq 1 300000", Numbers(300000).substr(0, kConsoleCaptureLimit)},
    };
    ASSERT_LE(Numbers(160000).size(), kConsoleCaptureLimit);
    ASSERT_GT(Numbers(300000).size(), kConsoleCaptureLimit);
    WithoutStandardOutput();
    for (const auto& c : kCases) {
        std::string output;
        EXPECT_TRUE(RunLine(c.commandLine, &output)) << c.commandLine;
        EXPECT_EQ(output.size(), c.expected.size()) << c.commandLine;
        EXPECT_TRUE(output == c.expected) << c.commandLine;
    }
    EXPECT_TRUE(Debug().empty());
}

TEST_F(RunConsoleCommandTest, OneMegabyteWithStandardOutputIsCapturedAndCopied) {
    WithStandardOutput();
    std::string output;
    EXPECT_TRUE(RunLine("seq 1 160000", &output));
    const std::string all = Numbers(160000);
    EXPECT_EQ(output, all);
    EXPECT_EQ(Copied(), all);
    EXPECT_TRUE(Debug().empty());
}

TEST_F(RunConsoleCommandTest, ReadFailureEndsReadingButNotTheRun) {
    pondwick::os::FailCall("ReadFile", ERROR_BROKEN_PIPE);
    std::string output = "old";
    EXPECT_TRUE(RunLine("sh -c \"echo small\"", &output));
    EXPECT_EQ(output, "");
}

// After a failed read the child may be blocked on a full pipe; the run must still end, and leave no child.
TEST_F(RunConsoleCommandTest, ReadFailureWhileTheChildFillsThePipeStillEnds) {
    WithoutStandardOutput();
    pondwick::os::FailCall("ReadFile", ERROR_NOT_ENOUGH_MEMORY, 2);
    std::string output;
    EXPECT_TRUE(RunLine("seq 1 100000", &output));
    EXPECT_FALSE(output.empty());
    EXPECT_EQ(Numbers(100000).compare(0, output.size(), output), 0);
    EXPECT_FALSE(AnyChildExists());
}

TEST_F(RunConsoleCommandTest, ConcurrentRunsShareNothing) {
    WithStandardOutput();
    constexpr int kRounds = 15;
    const auto worker = [](const std::string& marker, std::vector<std::string>* failures) {
        for (int i = 0; i < kRounds; ++i) {
            std::string output;
            if (!RunLine("sh -c \"echo " + marker + "; echo " + marker + " >&2\"", &output) ||
                output != marker + "\n" + marker + "\n") {
                failures->push_back("capture: " + output);
            }
            // Any descriptor beyond the three standard ones would be another run's pipe end or ours.
            if (!RunLine(kListOpenDescriptors, &output) || !output.empty()) {
                failures->push_back("descriptors: " + output);
            }
        }
    };
    std::vector<std::string> failuresA;
    std::vector<std::string> failuresB;
    std::thread a(worker, "alpha", &failuresA);
    std::thread b(worker, "beta", &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, std::vector<std::string>{});
    EXPECT_EQ(failuresB, std::vector<std::string>{});
}

} // namespace
