/*
 * Checks the Win32 pipe, process and standard-handle calls as provided on Linux, using real pipes
 * and sh children. Pipe and Child own their handles, so each test closes them even when an ASSERT
 * returns early. A typical test passes Pipe ends into Child's STARTUPINFOW, writes the child's
 * input, closes its own copy of the output pipe's write end, and then reads until end of file.
 * AnyChildExists lets the failure cases show that no process was left behind. Tests that change
 * process-wide state (PATH, the working folder, the standard handles) put it back at the end.
 */
#include "platform/process/process.h"

#include "platform/os/codepage.h"
#include "platform/os/sync.h"
#include "platform/win/errors.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// With -1 and WNOHANG, waitpid returns 0 while a child runs, a pid when a child has exited
// (reaping it), and -1 with ECHILD when there is no child. The result is therefore false only in
// that last case.
bool AnyChildExists() {
    int status;
    return waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

// One pipe, both ends closed on every path.
struct Pipe {
    // Both ends start null so that the destructor and CloseWrite can tell an end that is closed or
    // was never created.
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    // By default both ends are inheritable. A failed CreatePipe is reported with EXPECT, since a
    // constructor cannot return early through ASSERT.
    explicit Pipe(BOOL inherit = TRUE) {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, inherit};
        EXPECT_TRUE(CreatePipe(&read, &write, &attributes, 0));
    }
    ~Pipe() {
        CloseWrite();
        if (read != nullptr) {
            CloseHandle(read);
        }
    }
    // Closing our write end lets ReadAll see end of file once every child holding a copy has also
    // ended. Nulling it keeps the destructor from closing it a second time.
    void CloseWrite() {
        if (write != nullptr) {
            CloseHandle(write);
            write = nullptr;
        }
    }
    // Appends chunks until ReadFile fails, which for a pipe happens once every write end is
    // closed. Call CloseWrite first, or our own write end keeps the read waiting.
    std::string ReadAll() const {
        std::string text;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr)) {
            text.append(buffer, got);
        }
        return text;
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
};

// A started child with its handles; closes them when the test is done.
struct Child {
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    // What GetLastError returned right after CreateProcessW, kept for tests that expect a start to
    // fail.
    DWORD error = 0;
    // STARTF_USESTDHANDLES makes the three given handles, null ones included, the child's standard
    // handles. inherit is passed as bInheritHandles. The command line is converted to UTF-16 and
    // passed as a writable buffer, as CreateProcessW takes it.
    Child(const std::string& commandLine, HANDLE in, HANDLE out, HANDLE err, BOOL inherit = TRUE) {
        WString line = pondwick::os::Utf8ToUtf16(commandLine);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        // Clearing the last error first makes error reflect this call, not something left from an
        // earlier one.
        SetLastError(0);
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, CREATE_NO_WINDOW, nullptr,
                                 nullptr, &startup, &info);
        error = GetLastError();
    }
    // The process and thread handles are closed only after a successful start. Closing them does
    // not end the child, as ClosingTheHandlesEarlyLeavesTheChildRunning shows.
    ~Child() {
        if (started) {
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
};

// Each case reads the read end's flags, flips HANDLE_FLAG_INHERIT on that end alone, and checks
// that the write end kept its old flags. For example, with {true, TRUE} the flags start at
// HANDLE_FLAG_INHERIT and the XOR turns them to 0. Passing no attributes counts as not
// inheritable.
TEST(Pipe, InheritanceStartsFromTheAttributesAndCanBeChangedPerEnd) {
    static const struct {
        bool withAttributes;
        BOOL inherit;
        DWORD expected;
    } kCases[] = {{false, FALSE, 0}, {true, FALSE, 0}, {true, TRUE, HANDLE_FLAG_INHERIT}};
    for (const auto& c : kCases) {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, c.inherit};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, c.withAttributes ? &attributes : nullptr, 0));
        // No case expects this value, so a call that leaves flags unwritten fails the comparison.
        DWORD flags = 99;
        EXPECT_TRUE(GetHandleInformation(read, &flags));
        EXPECT_EQ(flags, c.expected);
        EXPECT_TRUE(SetHandleInformation(read, HANDLE_FLAG_INHERIT, c.expected ^ HANDLE_FLAG_INHERIT));
        EXPECT_TRUE(GetHandleInformation(read, &flags));
        EXPECT_EQ(flags, c.expected ^ HANDLE_FLAG_INHERIT);
        EXPECT_TRUE(GetHandleInformation(write, &flags)); // the other end is unchanged
        EXPECT_EQ(flags, c.expected);
        CloseHandle(read);
        CloseHandle(write);
    }
    // SetHandleInformation accepts pipe handles here. An event or a null handle gives
    // ERROR_INVALID_HANDLE, and a mask with a bit other than HANDLE_FLAG_INHERIT gives
    // ERROR_INVALID_PARAMETER.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Pipe pipe;
    static const struct {
        HANDLE handle;
        DWORD mask;
        DWORD error;
    } kBad[] = {
        {event, HANDLE_FLAG_INHERIT, ERROR_INVALID_HANDLE},
        {nullptr, HANDLE_FLAG_INHERIT, ERROR_INVALID_HANDLE},
        {pipe.read, 0x4, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : kBad) {
        SetLastError(0);
        EXPECT_FALSE(SetHandleInformation(c.handle, c.mask, 0));
        EXPECT_EQ(GetLastError(), c.error);
    }
    CloseHandle(event);
}

TEST(Pipe, ReadsAndWritesReportTheEndsOfThePipe) {
    Pipe pipe;
    DWORD count = 0;
    EXPECT_TRUE(WriteFile(pipe.write, "hello", 5, &count, nullptr));
    EXPECT_EQ(count, 5u);
    char buffer[16];
    EXPECT_TRUE(ReadFile(pipe.read, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "hello");

    static const struct {
        bool read;
        // A pointer to member picks which end of the one pipe a case uses: reading from the write
        // end, or writing to the read end.
        HANDLE Pipe::*end;
        DWORD error;
    } kWrongEnds[] = {{true, &Pipe::write, ERROR_ACCESS_DENIED}, {false, &Pipe::read, ERROR_ACCESS_DENIED}};
    for (const auto& c : kWrongEnds) {
        SetLastError(0);
        EXPECT_FALSE(c.read ? ReadFile(pipe.*c.end, buffer, 1, &count, nullptr)
                            : WriteFile(pipe.*c.end, "x", 1, &count, nullptr));
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_FALSE(WriteFile(nullptr, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(pipe.read, 0), WAIT_FAILED); // a pipe is never signalled
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // With the only write end closed, a read fails with ERROR_BROKEN_PIPE and zero bytes. That is
    // the end-of-file signal ReadAll relies on.
    pipe.CloseWrite();
    SetLastError(0);
    EXPECT_FALSE(ReadFile(pipe.read, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(count, 0u);
}

// Once the only read end is closed, a write must return ERROR_BROKEN_PIPE rather than raise
// SIGPIPE, and no SIGPIPE may be left pending.
TEST(Pipe, WritingAfterTheReaderLeftFailsWithoutKillingUs) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    CloseHandle(read);
    DWORD count = 0;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(write, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)); // nothing left over to strike later
    CloseHandle(write);
}

// The script echoes each descriptor from 3 to 1023 that exists under /proc for its own shell pid,
// then echoes the line it reads and writes oops to stderr. The expected text contains no numbers,
// so neither the inheritable unrelated pipe nor stray (opened without close-on-exec) reached the
// child.
TEST(Process, ChildGetsItsStandardHandlesAndNothingElse) {
    Pipe unrelated;                                // inheritable, but given to no child
    const int stray = open("/dev/null", O_RDONLY); // opened without close-on-exec
    Pipe input;
    Pipe output;
    {
        Child child(
            "sh -c \"n=3; while [ $n -lt 1024 ]; do [ -e /proc/$$/fd/$n ] && echo $n; n=$((n+1)); done; "
            "read line; echo got $line; echo oops >&2\"",
            input.read, output.write, output.write);
        ASSERT_TRUE(child.started);
        DWORD count = 0;
        EXPECT_TRUE(WriteFile(input.write, "text\n", 5, &count, nullptr));
        // Our copy of the write end must be closed before ReadAll, or the read would not reach end
        // of file.
        output.CloseWrite();
        EXPECT_EQ(output.ReadAll(), "got text\noops\n");
        EXPECT_EQ(WaitForSingleObject(child.info.hProcess, INFINITE), WAIT_OBJECT_0);
    }
    close(stray);
}

// Either way of refusing inheritance leaves the child's standard handles on an empty device. Both
// echoes go nowhere and read gets no input, so the pipe stays empty and the child still exits.
TEST(Process, NonInheritableStandardHandlesGiveTheChildAnEmptyDevice) {
    static const BOOL kInheritArguments[] = {TRUE, FALSE};
    for (BOOL inherit : kInheritArguments) {
        Pipe output(inherit ? FALSE : TRUE); // each case: either the handle or the call refuses inheritance
        Child child("sh -c \"echo lost; read x && echo read\"", nullptr, output.write, output.write, inherit);
        ASSERT_TRUE(child.started);
        output.CloseWrite();
        EXPECT_EQ(output.ReadAll(), "");
        EXPECT_EQ(WaitForSingleObject(child.info.hProcess, INFINITE), WAIT_OBJECT_0);
    }
}

// read x keeps the child running until input's write end closes. That lets the test see
// STILL_ACTIVE and timeouts on both the process and the thread handle. Once the write end closes,
// exit 7 ends the child, both handles become signalled, and 7 comes back as the exit code.
TEST(Process, HandlesAreSignalledWhenTheChildEndsAndGiveItsExitCode) {
    Pipe input;
    Child child("sh -c \"read x; exit 7\"", input.read, nullptr, nullptr);
    ASSERT_TRUE(child.started);
    EXPECT_NE(child.info.dwProcessId, 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(child.info.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(child.info.hThread, 1), WAIT_TIMEOUT);
    input.CloseWrite();
    EXPECT_EQ(WaitForSingleObject(child.info.hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(child.info.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
    EXPECT_EQ(code, 7u);
}

// Child goes out of scope and closes its handles while the shell still waits in read. finished
// still arrives after input's write end closes, so the child kept running.
TEST(Process, ClosingTheHandlesEarlyLeavesTheChildRunning) {
    Pipe input;
    Pipe output;
    {
        Child child("sh -c \"read x; echo finished\"", input.read, output.write, nullptr);
        ASSERT_TRUE(child.started);
    }
    output.CloseWrite();
    input.CloseWrite();
    EXPECT_EQ(output.ReadAll(), "finished\n");
}

// Each case must fail with its listed error, return no process handle and leave no child. A
// missing program, whether searched for or given by path, is ERROR_FILE_NOT_FOUND. A folder, or
// plain (mode 0644, no execute bit), is ERROR_ACCESS_DENIED. A blank line or an unsupported
// creation flag is ERROR_INVALID_PARAMETER.
TEST(Process, ProgramsThatCannotRunFailWithoutAChild) {
    char folder[] = "/tmp/pondwick-process-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string plain = std::string(folder) + "/plain";
    // Creates an empty file with no execute bit; the descriptor is closed at once.
    close(open(plain.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    static const struct {
        std::string commandLine;
        DWORD creationFlags;
        DWORD error;
    } kCases[] = {
        {"pondwick-no-such-program a b", 0, ERROR_FILE_NOT_FOUND},
        {"/no/such/folder/program", 0, ERROR_FILE_NOT_FOUND},
        {"/tmp", 0, ERROR_ACCESS_DENIED},
        {plain, 0, ERROR_ACCESS_DENIED},
        {"   ", 0, ERROR_INVALID_PARAMETER},
        {"sh -c true", 0x10 /* a new console */, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : kCases) {
        WString line = pondwick::os::Utf8ToUtf16(c.commandLine);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, c.creationFlags, nullptr,
                                    nullptr, &startup, &info))
            << c.commandLine;
        EXPECT_EQ(GetLastError(), c.error) << c.commandLine;
        EXPECT_EQ(info.hProcess, nullptr);
        // Checked after every case, so a child left behind is reported together with the command
        // line that left it.
        EXPECT_FALSE(AnyChildExists()) << c.commandLine;
    }
    unlink(plain.c_str());
    rmdir(folder);
}

// Writes a script that exits with 3 into a new folder and makes that folder current. An empty PATH
// element, whether leading or doubled, must not make the search look in the current folder. Only
// listing the folder in PATH finds the script, which then runs and exits with 3.
TEST(Process, SearchFollowsPathButNeverTheCurrentFolderByAccident) {
    char folder[] = "/tmp/pondwick-search-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string tool = std::string(folder) + "/pondwick-here";
    const int fd = open(tool.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0755);
    // 17 is the length of the script text, both newlines included.
    ASSERT_GE(write(fd, "#!/bin/sh\nexit 3\n", 17), 0);
    close(fd);
    // PATH and the working folder are process-wide, so both are saved here and restored after the
    // cases.
    const std::string savedPath = getenv("PATH");
    char savedFolder[4096];
    ASSERT_NE(getcwd(savedFolder, sizeof savedFolder), nullptr);
    ASSERT_EQ(chdir(folder), 0);

    static const struct {
        std::string path;
        bool found;
    } kCases[] = {
        {":" + savedPath, false},
        {savedPath + "::", false},
        {savedPath + ":" + folder, true},
    };
    for (const auto& c : kCases) {
        setenv("PATH", c.path.c_str(), 1);
        Child child("pondwick-here", nullptr, nullptr, nullptr);
        EXPECT_EQ(child.started != FALSE, c.found) << c.path;
        if (child.started) {
            WaitForSingleObject(child.info.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(child.info.hProcess, &code);
            EXPECT_EQ(code, 3u);
        } else {
            EXPECT_EQ(child.error, ERROR_FILE_NOT_FOUND);
        }
    }
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(chdir(savedFolder), 0);
    unlink(tool.c_str());
    rmdir(folder);
}

// ActAsWindowedProgram clears the standard handles. Input and error read back as null, and a write
// to the output handle fails with ERROR_INVALID_HANDLE. The saved handles are set back for later
// tests in the same process, and a number that is not one of the three STD_ constants gives
// INVALID_HANDLE_VALUE.
TEST(StandardHandles, WindowedProgramHasNoneAndItsWritesFail) {
    const HANDLE saved[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
    for (HANDLE handle : saved) {
        EXPECT_NE(handle, nullptr);
    }
    pondwick::process::ActAsWindowedProgram();
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), nullptr);
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), nullptr);
    DWORD count = 0;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(SetStdHandle(STD_INPUT_HANDLE, saved[0]));
    EXPECT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, saved[1]));
    EXPECT_TRUE(SetStdHandle(STD_ERROR_HANDLE, saved[2]));
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), saved[1]);
    EXPECT_EQ(GetStdHandle(0x1234), INVALID_HANDLE_VALUE);
}

} // namespace
