// netsh: clears the ARP table of the hosted network's clients and allows or disallows the hosted network,
// on the current machine's wireless service.
#include "tools/common/NetshTool.h"

#include <cstdio>
#include <strings.h>

namespace {

// On a real machine the wireless service always runs, so a program may allow the hosted network before it
// has opened the service itself. The simulated service starts on first use; the wlan commands start it too,
// or an allow issued first would be lost and a network disallowed at the last close would stay unavailable.
// The service is started detached, with none of our standard handles, so whoever reads our output still sees
// its end. Clearing the ARP table concerns only a running service and starts none.
std::unique_ptr<pondwick::tools::HostedNetworkControl> ConnectStartingService(std::string& error) {
    return pondwick::tools::ConnectToService(pondwick::tools::ServiceStart::StartWhenStopped, error);
}

std::unique_ptr<pondwick::tools::HostedNetworkControl> ConnectRunningService(std::string& error) {
    return pondwick::tools::ConnectToService(pondwick::tools::ServiceStart::Never, error);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const bool wlanCommand = argc > 1 && ::strcasecmp(argv[1], "wlan") == 0;
    const int code = pondwick::tools::RunNetsh(
        arguments, wlanCommand ? ConnectStartingService : ConnectRunningService, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
