// Saving the input under test from a fatal-signal handler, with POSIX calls that are safe there.
#include "SaveOnCrash.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pondwick::fuzz {

namespace {

// Written by the driver's only thread between inputs, read by the signal handler on the same thread.
char g_path[4096];
char g_label[512];
const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;

void WriteText(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void SaveInput() {
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < g_size) {
            const ssize_t n = ::write(fd, g_data + done, g_size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    WriteText("fuzz driver: failed on ");
    WriteText(g_label);
    WriteText("; input saved to ");
    WriteText(g_path);
    WriteText("\n");
}

void OnFatalSignal(int signal) {
    SaveInput();
    // Let the default action finish the process, so the exit status still tells which signal it was.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CopyText(char* out, std::size_t size, const std::string& text) {
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

} // namespace pondwick::fuzz

// A sanitizer that finds a fault exits without a signal unless told to abort; its death callback still runs.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace pondwick::fuzz {

void SaveInputOnCrash(const std::string& path) {
    CopyText(g_path, sizeof g_path, path);
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(signal, OnFatalSignal);
    }
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(SaveInput);
    }
}

void SetCurrentInput(const std::uint8_t* data, std::size_t size, const std::string& label) {
    g_data = data;
    g_size = size;
    CopyText(g_label, sizeof g_label, label);
}

} // namespace pondwick::fuzz
