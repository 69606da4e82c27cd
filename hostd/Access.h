// Who may use the service: root and the members of one group, by the credentials of the connecting peer.
#pragma once

#include <string>
#include <sys/types.h>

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

} // namespace pondwick::hostd
