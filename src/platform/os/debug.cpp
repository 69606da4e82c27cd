// Debug output to standard error and to a test capture. Only portable code lives here.
#include "platform/os/debug.h"

#include "platform/os/codepage.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex g_debugMutex;
std::function<void(std::string_view)> g_capture; // guarded by g_debugMutex

void Emit(std::string_view text) {
    static const bool toStandardError = std::getenv("PONDWICK_DEBUG") != nullptr;
    std::lock_guard lock(g_debugMutex);
    if (toStandardError) {
        // A debug viewer shows each call as one entry, whether or not it ends in a line break; on a stream
        // the calls would otherwise run together.
        std::string_view line = text;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (g_capture) {
        g_capture(text);
    }
}

} // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text != nullptr) {
        Emit(text);
    }
}

void OutputDebugStringW(LPCWSTR text) {
    if (text != nullptr) {
        Emit(pondwick::os::Utf16ToUtf8(text));
    }
}

namespace pondwick::os {

void SetDebugOutputCapture(std::function<void(std::string_view)> capture) {
    std::lock_guard lock(g_debugMutex);
    g_capture = std::move(capture);
}

} // namespace pondwick::os
