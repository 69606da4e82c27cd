#include "hostd/Access.h"

#include "hostd/Log.h"

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <sys/socket.h>
#include <vector>

namespace pondwick::hostd {

namespace {

// The peer's supplementary groups as they were when it connected (the kernel keeps them with the socket), so
// that a process ending and its pid being reused meanwhile cannot lend another process's groups.
bool PeerHasGroup(int fd, gid_t gid) {
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        socklen_t length = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
        if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &length) == 0) {
            groups.resize(length / sizeof(gid_t));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
        if (errno != ERANGE) {
            return false;
        }
        groups.resize(length / sizeof(gid_t) + 1);
    }
    return false;
}

// What stops or changes a running hotspot (its devices among it), or reveals its key. Allowing it again
// (ENABLE 1) changes nothing, and every window asks for that when it opens. ARP_FLUSH is not among them
// either: the kernel learns the devices' entries again at once, and every window's resolver flushes when a
// device joins.
bool ChangesHotspot(const std::vector<std::string>& words) {
    const std::string& command = words[0];
    if (command == "ENABLE") {
        return !(words.size() == 2 && (words[1] == "1" || words[1] == "on"));
    }
    for (const char* name : {"START", "STOP", "FORCE_STOP", "SET_PROPERTY", "SET_KEY", "QUERY_KEY", "SHARE",
                             "KICK", "BLOCK", "UNBLOCK"}) {
        if (command == name) {
            return true;
        }
    }
    return false;
}

} // namespace

bool PeerUid(int fd, uid_t& uid) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return false;
    }
    uid = peer.uid;
    return true;
}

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
    return m_hasGroup && (peer.gid == m_gid || PeerHasGroup(fd, m_gid));
}

bool HotspotOwner::MayMakeWhileActive(uid_t uid, const std::vector<std::string>& words) const {
    return uid == 0 || uid == m_uid || !ChangesHotspot(words);
}

} // namespace pondwick::hostd
