/*
 * Runs the service's single-threaded poll loop over a SOCK_SEQPACKET socket. Listen takes the
 * socket systemd passed or binds its own. Run then polls the wake pipe, the listener, link and
 * rfkill news, hostapd's events and every connection; it hands each source to HostedNetwork or
 * Sharing, serves one datagram per ready connection, and accepts new ones last. A connection that
 * fails is only marked broken while the list is walked, and CloseBroken removes it at the end of
 * the round, which also lifts the refusals and the accept pause. Stop writes to the pipe so that
 * Run returns when it next wakes.
 */
#include "hostd/Server.h"

#include "hostd/Log.h"
#include "hostd/Requests.h"
#include "hostd/RuntimeFiles.h"
#include "platform/win/errors.h"
#include "platform/wlansvc/wlanapi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace pondwick::hostd {

namespace {

// A longer datagram is still caught, because recv with MSG_TRUNC returns its full length.
constexpr std::size_t kMaxMessage = 65536;
// The longest the loop sleeps, which bounds how late the Poll calls notice a child's end or a
// restart that is due.
constexpr int kPollIntervalMs = 200;
const std::string kDenied = "FAIL " + std::to_string(ERROR_ACCESS_DENIED);
// A window holds a few connections (requests, events, sharing) and opens one for each console tool it runs;
// its resolvers run one a joined device, each for a moment. The bounds leave room for several windows per
// user and keep the descriptors the service needs for them well under its limit.
constexpr std::size_t kMaxConnectionsPerUser = 32;
// 128 in all against 32 per uid: at least four users can each hold their full share.
constexpr std::size_t kMaxConnections = 128;
constexpr DWORD kNotEnoughQuota = 1816; // ERROR_NOT_ENOUGH_QUOTA
const std::string kTooMany = "FAIL " + std::to_string(kNotEnoughQuota);
// How long the listener rests after accepting failed for want of descriptors, unless a connection closes.
constexpr std::chrono::milliseconds kAcceptBackoff{250};

// The listening socket systemd handed over, or -1.
int ActivatedSocket() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    // LISTEN_PID must name this very process; text that atol cannot read gives 0, which never
    // equals a pid.
    if (pid == nullptr || fds == nullptr || std::atol(pid) != getpid() || std::atoi(fds) < 1) {
        return -1;
    }
    // Unset so that the programs the service spawns do not receive them.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    int type = 0;
    socklen_t length = sizeof type;
    // Only the first passed descriptor is used, and only when it is a SOCK_SEQPACKET socket, the
    // type that Serve's one-message-per-request reading needs.
    constexpr int kFirst = 3;
    if (getsockopt(kFirst, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
        return -1;
    }
    // Close-on-exec, so spawned programs do not inherit the listener.
    fcntl(kFirst, F_SETFD, FD_CLOEXEC);
    return kFirst;
}

} // namespace

Server::Server(const Config& config, const Access& access, HostedNetwork& network, Sharing& sharing,
               Devices& devices)
    : m_config(config), m_access(access), m_network(network), m_sharing(sharing), m_devices(devices) {
    // On failure both ends stay -1, and Listen then fails with "cannot create a pipe".
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_wake[0] = m_wake[1] = -1;
    }
    // Reports the rfkill state read at construction before any event arrives.
    m_network.OnRadioBlocked(m_rfkill.Blocked());
}

Server::~Server() {
    for (Connection& connection : m_connections) {
        close(connection.fd);
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        // Only a path that this object bound is unlinked; the path of an activated socket is left
        // in place.
        if (m_boundPath) {
            unlink(m_config.socketPath.c_str());
        }
    }
    for (const int fd : m_wake) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool Server::Listen(std::string& error) {
    if (m_wake[0] < 0) {
        error = "cannot create a pipe";
        return false;
    }
    m_listenFd = ActivatedSocket();
    if (m_listenFd >= 0) {
        Log("serving the socket passed by the service manager");
        return true;
    }
    const std::string& path = m_config.socketPath;
    sockaddr_un address{};
    // sun_path must also hold the terminating NUL, so a path exactly its size is refused.
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path is too long: " + path;
        return false;
    }
    // The socket's folder: for "/run/x/s" this is "/run/x".
    if (!EnsureFolder(path.substr(0, path.rfind('/')), 0755, error)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A socket file left from an earlier run would make bind fail with EADDRINUSE.
    unlink(path.c_str());
    // umask 077 keeps the new socket file private between bind and the chmod below, so no other
    // user can connect in that gap.
    const mode_t previous = umask(077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    // Members of the group reach it by the file's mode; each connection is checked again by its peer.
    if (!bound || chown(path.c_str(), 0, m_access.HasGroup() ? m_access.Group() : 0) != 0 ||
        chmod(path.c_str(), m_access.HasGroup() ? 0660 : 0600) != 0 || listen(fd, 16) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    m_listenFd = fd;
    m_boundPath = true;
    return true;
}

void Server::Send(Connection& connection, const std::string& message) {
    // A client that does not read its events loses its connection rather than stalling the service.
    if (send(connection.fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) !=
        static_cast<ssize_t>(message.size())) {
        connection.broken = true;
    }
}

void Server::Broadcast(const std::string& message) {
    for (Connection& connection : m_connections) {
        if (connection.attached && !connection.broken) {
            Send(connection, message);
        }
    }
}

void Server::Refuse(int fd, const std::string& reply) {
    // The result is ignored, since the descriptor is closed either way.
    send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    close(fd);
}

// Linear in the number of open connections, which kMaxConnections bounds.
std::size_t Server::ConnectionsOf(uid_t uid) const {
    std::size_t count = 0;
    for (const Connection& connection : m_connections) {
        count += connection.uid == uid ? 1 : 0;
    }
    return count;
}

bool Server::Accepting() const {
    // After a shortage of descriptors, the listener stays out of the poll until kAcceptBackoff has
    // passed or CloseBroken clears the pause.
    return !m_acceptPaused || std::chrono::steady_clock::now() >= m_resumeAccepting;
}

void Server::Accept() {
    const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        // Only shortages pause accepting; any other failure just returns, and the listener is
        // polled again in the next round.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            if (!m_acceptPaused) {
                Log("out of descriptors (%s): accepting again when a connection closes, or in %lld ms",
                    std::strerror(errno), static_cast<long long>(kAcceptBackoff.count()));
            }
            m_acceptPaused = true;
            m_resumeAccepting = std::chrono::steady_clock::now() + kAcceptBackoff;
        }
        return;
    }
    // A successful accept ends any pause.
    m_acceptPaused = false;
    uid_t uid = 0;
    const bool known = PeerUid(fd, uid);
    // A peer whose uid cannot be read is refused too, and is logged as uid 0.
    if (!known || !m_access.Allowed(fd)) {
        Log("refused a client (uid %u): only root and the group %s may use the service",
            static_cast<unsigned>(uid), m_config.group.c_str());
        Refuse(fd, kDenied);
        return;
    }
    // The total is checked before the per-user bound; each is logged once until a connection
    // closes, while every refused client still gets its FAIL reply.
    if (m_connections.size() >= kMaxConnections) {
        if (!m_refusingAll) {
            Log("%zu connections are open: refusing more until one closes", m_connections.size());
            m_refusingAll = true;
        }
        Refuse(fd, kTooMany);
        return;
    }
    // Example: a uid that holds 32 connections gets kTooMany for its 33rd, and this is logged only
    // when the uid first enters m_refusedUids.
    if (const std::size_t held = ConnectionsOf(uid); held >= kMaxConnectionsPerUser) {
        if (m_refusedUids.insert(uid).second) {
            Log("uid %u holds %zu connections: refusing more from it until one closes",
                static_cast<unsigned>(uid), held);
        }
        Refuse(fd, kTooMany);
        return;
    }
    // A new connection starts unattached, so it gets no events until it sends ATTACH.
    m_connections.push_back(Connection{fd, uid});
}

void Server::Serve(Connection& connection, short events) {
    // recv with MSG_TRUNC returns the datagram's true length even when it is cut, so a 70000-byte
    // message gives n = 70000 and is refused below.
    std::string buffer(kMaxMessage, '\0');
    const ssize_t n = recv(connection.fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // A zero-length datagram without a hangup is an empty request and gets a FAIL reply; zero
    // together with POLLHUP or POLLRDHUP is the peer closing.
    if (n == 0 && (events & (POLLHUP | POLLRDHUP)) == 0) {
        Send(connection, "FAIL " + std::to_string(ERROR_INVALID_PARAMETER));
        return;
    }
    // The connection is only marked here; Run is still walking the list, and CloseBroken closes it
    // at the end of the round.
    if (n <= 0) {
        connection.broken = true;
        return;
    }
    // The rest of the oversized message is already discarded, and the connection stays open.
    if (static_cast<std::size_t>(n) > kMaxMessage) {
        Send(connection, "FAIL " + std::to_string(ERROR_INVALID_PARAMETER));
        return;
    }
    buffer.resize(static_cast<std::size_t>(n));
    // Trailing newlines and carriage returns are dropped, so "STATUS\r\n" is handled as "STATUS".
    while (!buffer.empty() && (buffer.back() == '\n' || buffer.back() == '\r')) {
        buffer.pop_back();
    }
    // ATTACH and DETACH only decide whether Broadcast sends events to this connection; every other
    // request goes to HandleRequest along with the peer's uid.
    if (buffer == "ATTACH" || buffer == "DETACH") {
        connection.attached = buffer == "ATTACH";
        Send(connection, "OK");
        return;
    }
    Send(connection,
         HandleRequest(m_config, m_network, m_sharing, m_devices, m_owner, connection.uid, buffer));
}

void Server::Run() {
    for (;;) {
        // The list is rebuilt each round because the connections and the listener's presence
        // change: five fixed slots come first, then the connections in list order from index 5.
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        // A negative descriptor is left out of the poll.
        fds.push_back({Accepting() ? m_listenFd : -1, POLLIN, 0});
        fds.push_back({m_links.Fd(), POLLIN, 0});
        fds.push_back({m_network.EventFd(), POLLIN, 0});
        fds.push_back({m_rfkill.Fd(), POLLIN, 0});
        for (const Connection& connection : m_connections) {
            fds.push_back({connection.fd, POLLIN | POLLRDHUP, 0});
        }
        // The children's ends are noticed on a short round: a process has no descriptor to poll for.
        if (poll(fds.data(), fds.size(), kPollIntervalMs) < 0 && errno != EINTR) {
            // A poll failure other than an interrupted call ends Run.
            return;
        }
        // Anything at all on the wake pipe ends Run before any other source is handled.
        if (fds[0].revents != 0) {
            return;
        }
        // Each link change goes to HostedNetwork; when Sharing reports that it switched off a
        // running share, the hosted network is told that sharing was lost.
        if (fds[2].revents & POLLIN) {
            m_links.Read([this](const std::string& name, bool present) {
                m_network.OnLinkChange(name, present);
                if (m_sharing.OnLinkChange(name, present)) {
                    m_network.OnSharingLost(wlan_hosted_network_reason_interface_unavailable);
                }
            });
        }
        if (fds[3].revents & POLLIN) {
            m_network.OnEvents();
        }
        // The radio state is passed on only when the combined blocked state changed, not on every
        // rfkill event.
        if ((fds[4].revents & POLLIN) && m_rfkill.Read()) {
            m_network.OnRadioBlocked(m_rfkill.Blocked());
        }
        // Called every round, after events or a timeout, so that children's ends and due dnsmasq
        // restarts are noticed within kPollIntervalMs.
        m_network.Poll();
        if (m_sharing.Poll()) {
            m_network.OnSharingLost(wlan_hosted_network_reason_service_unavailable);
        }
        // Connections accepted in this round are added only after this walk, so the indices still
        // match the list built at the top.
        std::size_t index = 5;
        for (Connection& connection : m_connections) {
            const short events = fds[index++].revents;
            // A connection marked broken earlier in the round is skipped; each connection is
            // served at most one message per round, even when several wait.
            if ((events & (POLLIN | POLLHUP | POLLRDHUP | POLLERR)) != 0 && !connection.broken) {
                Serve(connection, events);
            }
        }
        // Accepting after the walk means a new connection never shifts the indices the walk used.
        if (fds[1].revents & POLLIN) {
            Accept();
        }
        CloseBroken();
    }
}

// Closing any connection clears the logged refusal of its uid and of the total, and ends any
// accept pause, because a slot and a descriptor are now free.
void Server::CloseBroken() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (!it->broken) {
            ++it;
            continue;
        }
        close(it->fd);
        m_refusedUids.erase(it->uid);
        m_refusingAll = false;
        m_acceptPaused = false;
        it = m_connections.erase(it);
    }
}

// Uses only write, which may be called from a signal handler; a failed write, such as on a full
// pipe, is ignored, since one waiting byte is enough.
void Server::Stop() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);
}

} // namespace pondwick::hostd
