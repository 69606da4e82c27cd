// pondwick-simd: the simulated wireless service as a process of its own. It serves until told to shut down,
// signalled, or idle for a while; only one runs per folder.
#include "sim/common/SimPaths.h"
#include "sim/wlan/ServiceServer.h"
#include "sim/wlan/SimClient.h"
#include "sim/wlan/WlanService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

pondwick::sim::ServiceServer* g_server = nullptr;

// How long the service waits with no one connected and no network running before it ends by itself: long
// enough that a person between two commands finds it as they left it (its clients, the radio, injected
// failures), short enough that it does not outlive the window by much. PONDWICK_SIMD_IDLE_MS changes it;
// 0 keeps it running until it is told to stop.
std::chrono::milliseconds IdleLimit() {
    constexpr std::chrono::minutes kDefault{10};
    const char* text = std::getenv("PONDWICK_SIMD_IDLE_MS");
    if (text == nullptr || *text == '\0') {
        return kDefault;
    }
    char* end = nullptr;
    const long long ms = std::strtoll(text, &end, 10);
    return *end == '\0' && ms >= 0 ? std::chrono::milliseconds(ms) : kDefault;
}

// The descriptor a starter waits on (see EnsureServiceRunning), or -1 when none was given.
int ReadyDescriptor(int argc, char** argv) {
    const std::string_view prefix = pondwick::sim::kReadyFdArgument;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, prefix.size()) == prefix) {
            const std::string number(argument.substr(prefix.size()));
            char* end = nullptr;
            const long fd = std::strtol(number.c_str(), &end, 10);
            if (!number.empty() && *end == '\0' && fd > 2 && fd < 1024 &&
                fcntl(static_cast<int>(fd), F_GETFD) >= 0) {
                // Nothing the service might start later should keep the starter waiting.
                fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
                return static_cast<int>(fd);
            }
        }
    }
    return -1;
}

void OnSignal(int) {
    if (g_server != nullptr) {
        g_server->Stop();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Whatever path ends the process closes it, which tells the starter that no service came of it.
    const int ready = ReadyDescriptor(argc, argv);
    const std::string dir = pondwick::sim::SimDirectory();
    if (dir.empty()) {
        std::fprintf(stderr, "pondwick-simd: the simulated environment's folder is missing or not private\n");
        return 1;
    }
    // Held for the life of the process: a second service in the same folder gives way to the first.
    const int lock = open((dir + "/wlansvc.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        std::fprintf(stderr, "pondwick-simd: cannot open the lock file\n");
        return 1;
    }
    // A service that was just told to shut down may still hold the lock for a moment: give it that moment
    // before concluding that another one runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "pondwick-simd: already running\n");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pondwick::sim::WlanService service(dir + "/wlansvc.state");
    pondwick::sim::ServiceServer server(service);
    std::string error;
    if (!server.Listen(dir + "/wlansvc.sock", error)) {
        std::fprintf(stderr, "pondwick-simd: %s\n", error.c_str());
        return 1;
    }
    if (ready >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(ready, &byte, 1);
        close(ready);
    }
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    server.Run(IdleLimit());
    g_server = nullptr;
    return 0;
}
