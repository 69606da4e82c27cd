#include "hostd/Access.h"

#include "hostd/Log.h"
#include "sim/wlan/Text.h"

#include <fstream>
#include <grp.h>
#include <sys/socket.h>

namespace pondwick::hostd {

namespace {

// The supplementary groups of a process as the kernel holds them (its "Groups:" line).
bool ProcessHasGroup(pid_t pid, gid_t gid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Groups:", 0) == 0) {
            for (const std::string& word : sim::SplitWords(line.substr(7))) {
                if (word == std::to_string(gid)) {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

} // namespace

Access::Access(const std::string& groupName) {
    if (groupName.empty()) {
        Log("no group set: only root may use the service");
        return;
    }
    if (const group* entry = getgrnam(groupName.c_str())) {
        m_gid = entry->gr_gid;
        m_hasGroup = true;
    } else {
        Log("the group %s does not exist: only root may use the service (create it, or set group=)",
            groupName.c_str());
    }
}

bool Access::Allowed(int fd) const {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return false;
    }
    if (peer.uid == 0) {
        return true;
    }
    // The peer's primary group is in its credentials; its supplementary groups are read while it is
    // connected, and a process that has gone meanwhile has none.
    return m_hasGroup && (peer.gid == m_gid || ProcessHasGroup(peer.pid, m_gid));
}

} // namespace pondwick::hostd
