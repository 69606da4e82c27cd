#include "hostd/Leftovers.h"

#include "hostd/Log.h"
#include "hostd/Process.h"
#include "hostd/RuntimeFiles.h"
#include "hostd/Sharing.h"

#include <sstream>

namespace pondwick::hostd {

void RemoveLeftovers(const Config& config) {
    const pid_t hostapd = ReadPidFile(HostapdPidPath(config));
    // A zombie has ended, and a pid now used by another program is not ours to end.
    if (IsRunning(hostapd, "hostapd")) {
        Log("left over from an earlier run: ending hostapd (pid %d)", static_cast<int>(hostapd));
        Terminate(hostapd);
    }
    RemoveFile(HostapdPidPath(config));
    RemoveFile(HostapdConfigPath(config));

    Sharing sharing(config);
    sharing.RemoveRecorded(true);

    std::istringstream released(ReadFile(NmReleasedPath(config)));
    std::string name;
    if (released >> name && IsSafeInterfaceName(name)) {
        const std::string nmcli = FindProgram(config.nmcli, "nmcli");
        if (!nmcli.empty()) {
            Log("left over from an earlier run: giving %s back to NetworkManager", name.c_str());
            Run({nmcli, "device", "set", name, "managed", "yes"});
        }
    }
    RemoveFile(NmReleasedPath(config));
}

} // namespace pondwick::hostd
