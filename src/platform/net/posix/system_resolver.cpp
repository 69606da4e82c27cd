// The system's resolver on POSIX: reverse lookups through getnameinfo. Only POSIX code lives here.
#include "platform/net/hostnames.h"

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace pondwick::net {

std::string SystemReverseLookup(const BYTE (&address)[4]) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    std::memcpy(&peer.sin_addr, address, sizeof address);
    char host[NI_MAXHOST];
    // NI_NAMEREQD: an address without a name is a failure, not its own text.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0) {
        return {};
    }
    return host;
}

} // namespace pondwick::net
