// pondwick-hostd: the hosted network and connection sharing on a real Linux machine, as root, for the
// program running as a member of the service's group.
#include "hostd/Access.h"
#include "hostd/Config.h"
#include "hostd/Devices.h"
#include "hostd/HostedNetwork.h"
#include "hostd/Leftovers.h"
#include "hostd/Log.h"
#include "hostd/Process.h"
#include "hostd/RuntimeFiles.h"
#include "hostd/Server.h"
#include "hostd/Sharing.h"
#include "platform/wlansvc/protocol/ServiceClient.h"

#include <csignal>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

pondwick::hostd::Server* g_server = nullptr;

void OnSignal(int) {
    if (g_server != nullptr) {
        g_server->Stop();
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace pondwick::hostd;
    // --clean-up is a mode of its own; the settings come from the rest of the command line as usual.
    bool cleanUp = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string_view(argv[i]) == "--clean-up") {
            cleanUp = true;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    Config config;
    std::string error;
    if (!LoadConfig(static_cast<int>(arguments.size()), arguments.data(), config, error)) {
        Log("%s", error.c_str());
        return 2;
    }
    if (geteuid() != 0) {
        Log("must run as root: it starts hostapd and dnsmasq and changes the firewall");
        return 1;
    }
    umask(077);
    if (cleanUp) {
        return CleanUp(config);
    }
    const auto stateDir = config.stateFile.substr(0, config.stateFile.rfind('/'));
    if (!EnsureFolder(config.runtimeDir, 0700, error) || !EnsureFolder(stateDir, 0700, error)) {
        Log("%s", error.c_str());
        return 1;
    }
    // Held until the process ends: a clean-up run meanwhile leaves what this run uses alone.
    RuntimeLock lock;
    if (lock.Take(LockPath(config), error) != RuntimeLock::Result::kTaken) {
        Log("%s; not starting", error.c_str());
        return 1;
    }
    // Before anything else: a network left broken by a crashed run is repaired first.
    {
        const StopLimits limits(kStopStep, kStopWhole);
        RemoveLeftovers(config);
    }

    signal(SIGPIPE, SIG_IGN);
    Access access(config.group);
    Server* server = nullptr;
    HostedNetwork network(config, [&server](const pondwick::wlansvc::Notification& notification) {
        if (server != nullptr) {
            server->Broadcast(pondwick::wlansvc::protocol::FormatNotifyEvent(notification));
        }
    });
    Sharing sharing(config);
    Devices devices(config, network, sharing);
    Server serving(config, access, network, sharing, devices);
    if (!serving.Listen(error)) {
        Log("%s", error.c_str());
        return 1;
    }
    server = &serving;
    g_server = &serving;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    Log("serving on %s for root and the group %s; interface %s, driver %s", config.socketPath.c_str(),
        config.group.c_str(), network.Interface().empty() ? "(none)" : network.Interface().c_str(),
        config.driver.c_str());
    serving.Run();
    g_server = nullptr;
    server = nullptr;
    // Stopping the service ends what it started, as stopping the system's service would; each step
    // bounded, so that all of it ends before the service manager gives up on the stop.
    {
        const StopLimits limits(kStopStep, kStopWhole);
        network.Shutdown();
        sharing.RemoveRecorded(false);
    }
    Log("stopped");
    return 0;
}
