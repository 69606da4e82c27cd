// Who may use the service: root and the members of one group, by the credentials of the connecting peer; and
// who may change a hotspot that runs.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pondwick::hostd {

// `groupName` empty or unknown: root only.
class Access {
public:
    explicit Access(const std::string& groupName);
    bool HasGroup() const { return m_hasGroup; }
    gid_t Group() const { return m_gid; }
    // Checks the peer of a connected Unix socket.
    bool Allowed(int fd) const;

private:
    bool m_hasGroup = false;
    gid_t m_gid = 0;
};

// The uid the kernel recorded for the peer of a connected Unix socket; false when it cannot be read.
bool PeerUid(int fd, uid_t& uid);

// A running hotspot belongs to the member who started it: another member may look at it (its state, its
// devices, the connections) but not stop it, change it, change its sharing or read its key until it has
// stopped. Root may do everything.
class HotspotOwner {
public:
    // Whether `uid` may make the request split into `words` (not empty) while the hotspot runs.
    bool MayMakeWhileActive(uid_t uid, const std::vector<std::string>& words) const;
    // `uid` started the hotspot.
    void Started(uid_t uid) { m_uid = uid; }

private:
    uid_t m_uid = 0;
};

} // namespace pondwick::hostd
