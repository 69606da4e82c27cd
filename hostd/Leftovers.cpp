/*
 * Removes what an earlier run recorded in the runtime folder, in a fixed order: the recorded
 * programs are ended, then their record files removed, then the nftables table and other sharing
 * changes undone, then an interface given back to NetworkManager, and last each record path
 * checked for still existing. CleanUp calls this only after checking the folder and taking its
 * lock.
 */
#include "hostd/Leftovers.h"

#include "hostd/Log.h"
#include "hostd/NatRules.h"
#include "hostd/Process.h"
#include "hostd/RuntimeFiles.h"
#include "hostd/Sharing.h"

#include <cerrno>
#include <sstream>
#include <sys/stat.h>

namespace pondwick::hostd {

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

bool RemoveLeftovers(const Config& config) {
    bool removed = true;
    // The programs first, so that none of them acts on the network while it is being put back.
    for (const auto& [path, name] :
         {std::pair{HostapdPidPath(config), "hostapd"}, std::pair{DnsmasqPidPath(config), "dnsmasq"}}) {
        // Only a process that would not end counts as a failure; other outcomes of EndRecorded
        // leave the result true.
        if (EndRecorded(path, name, Announce::kLeftover) == Recorded::kStuck) {
            removed = false;
        }
    }
    RemoveFile(HostapdPidPath(config));
    RemoveFile(HostapdConfigPath(config));
    RemoveFile(DnsmasqPidPath(config));

    Sharing sharing(config);
    sharing.RemoveRecorded(true);
    if (ServiceTableLoaded(config)) {
        Log("could not remove the nftables table %s", kTableName);
        removed = false;
    }

    std::istringstream released(ReadFile(NmReleasedPath(config)));
    std::string name;
    // The record's first word is the interface name; a name that fails the check, or no nmcli
    // found, skips the handover without failing.
    if (released >> name && IsSafeInterfaceName(name)) {
        const std::string nmcli = FindProgram(config.nmcli, "nmcli");
        if (!nmcli.empty()) {
            Log("left over from an earlier run: giving %s back to NetworkManager", name.c_str());
            if (Run({nmcli, "device", "set", name, "managed", "yes"}) != 0) {
                Log("could not give %s back to NetworkManager", name.c_str());
                removed = false;
            }
        }
    }
    RemoveFile(NmReleasedPath(config));

    for (const std::string& record :
         {HostapdPidPath(config), HostapdConfigPath(config), DnsmasqPidPath(config), RulesetPath(config),
          ForwardingPath(config), AddressPath(config), TablePath(config), NmReleasedPath(config)}) {
        // Uses lstat, so a record left as a dangling symbolic link still counts as not removed.
        if (Exists(record)) {
            Log("could not remove %s", record.c_str());
            removed = false;
        }
    }
    return removed;
}

int CleanUp(const Config& config) {
    if (!Exists(config.runtimeDir)) {
        Log("nothing to clean up: %s does not exist", config.runtimeDir.c_str());
        return 0;
    }
    std::string error;
    if (!CheckFolder(config.runtimeDir, 0700, error)) {
        Log("%s", error.c_str());
        return 1;
    }
    RuntimeLock lock;
    switch (lock.Take(LockPath(config), error)) {
    case RuntimeLock::Result::kTaken:
        break;
    // A lock already held means a service is running, which counts as success with nothing
    // removed.
    case RuntimeLock::Result::kHeld:
        Log("%s: what it runs is not left over; nothing removed", error.c_str());
        return 0;
    case RuntimeLock::Result::kFailed:
        Log("%s", error.c_str());
        return 1;
    }
    const StopLimits limits(kStopStep, kStopWhole);
    const bool removed = RemoveLeftovers(config);
    Log(removed ? "clean-up done" : "clean-up done, but something could not be removed (see above)");
    return removed ? 0 : 1;
}

} // namespace pondwick::hostd
