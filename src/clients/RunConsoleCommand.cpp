// Runs a console command line as a hidden child process and captures what it prints.
#include "clients/RunConsoleCommand.h"

#include "platform/os/handle.h"
#include "platform/process/process.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kChunkSize = 4096;

// Closes a handle of the run once, whichever path the run takes.
class ScopedHandle {
public:
    ScopedHandle() = default;
    ~ScopedHandle() { Close(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE* Receive() { return &m_handle; }
    HANDLE Get() const { return m_handle; }
    void Close() {
        if (m_handle != nullptr) {
            CloseHandle(m_handle);
            m_handle = nullptr;
        }
    }

private:
    HANDLE m_handle = nullptr;
};

} // namespace

bool RunConsoleCommand(LPCWSTR commandLine, std::string* output) {
    if (commandLine == nullptr) {
        return false;
    }
    // CreateProcessW may write into the line it is given.
    WString line(commandLine);

    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof(inheritable);
    inheritable.lpSecurityDescriptor = nullptr;
    inheritable.bInheritHandle = TRUE;

    ScopedHandle outputRead;
    ScopedHandle outputWrite;
    ScopedHandle inputRead;
    ScopedHandle inputWrite;
    if (!CreatePipe(outputRead.Receive(), outputWrite.Receive(), &inheritable, 0) ||
        !SetHandleInformation(outputRead.Get(), HANDLE_FLAG_INHERIT, 0) ||
        !CreatePipe(inputRead.Receive(), inputWrite.Receive(), &inheritable, 0) ||
        !SetHandleInformation(inputWrite.Get(), HANDLE_FLAG_INHERIT, 0)) {
        return false;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead.Get();
    startup.hStdOutput = outputWrite.Get();
    startup.hStdError = outputWrite.Get();
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &child)) {
        return false;
    }
    // The child holds its own copies now. Close ours of the output's write end, or the reads below would
    // never see the end of the child's output; close the input's write end too, so that a child reading its
    // input meets the end at once instead of waiting for us for ever.
    outputWrite.Close();
    inputRead.Close();
    inputWrite.Close();

    // The output is drained while the child runs: a child that prints more than the pipe holds would
    // otherwise block on its writes while we wait for it to end. Every read is kept, however the child splits
    // its writes, up to the capture limit; the rest is drained and dropped. Our own standard output only gets
    // a copy while it takes one; a windowed program has none, and that must not cut the capture short. The
    // child's output never goes to the debug output: it would be mixed with the program's own lines there.
    const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string capture;
    bool copying = true; // cleared once our own standard output refuses a chunk
    char buffer[kChunkSize + 1];
    DWORD got = 0;
    while (ReadFile(outputRead.Get(), buffer, kChunkSize, &got, nullptr) && got != 0) { // blocks
        buffer[got] = '\0';
        if (output != nullptr && capture.size() < kConsoleCaptureLimit) {
            // As a C string, up to the first NUL byte, and never beyond the limit.
            const std::size_t length =
                std::min<std::size_t>(std::strlen(buffer), kConsoleCaptureLimit - capture.size());
            capture.append(buffer, length);
        }
        DWORD written = 0;
        if (copying && !WriteFile(standardOutput, buffer, got, &written, nullptr)) { // blocks
            copying = false;
        }
    }
    // Reading is over, at the end of the output or after a failed read. Close our read end before we wait: a
    // child still writing then fails on its writes (or ends) instead of blocking on a full pipe for ever.
    outputRead.Close();

    WaitForSingleObject(child.hProcess, INFINITE); // blocks
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    if (output != nullptr) {
        *output = std::move(capture);
    }
    return true;
}
