// The simulated wireless service's socket server on POSIX.
#include "sim/wlan/ServiceServer.h"

#include "platform/win/errors.h"
#include "sim/wlan/CommandHandler.h"
#include "sim/wlan/SimClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace pondwick::sim {

namespace {

constexpr std::size_t kMaxMessage = 65536;

struct Connection {
    int fd = -1;
    bool attached = false;
    bool broken = false; // a send failed; closed after the current round
    WlanService::ListenerId listener = 0;
};

} // namespace

struct ServiceServer::Impl {
    WlanService& service;
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::string socketPath;
    std::list<Connection> connections; // used by the serving thread only

    explicit Impl(WlanService& s) : service(s) {}

    void Accept() {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Only the user who owns the service may drive it.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
            close(fd);
            return;
        }
        connections.push_back(Connection{fd});
    }

    static void SendMessage(Connection& connection, const std::string& message) {
        // Never block the service on a slow reader: a client that cannot keep up loses its connection and,
        // having reconnected, reads the whole state again.
        if (send(connection.fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) !=
            static_cast<ssize_t>(message.size())) {
            connection.broken = true;
        }
    }

    // Returns false when the service is to shut down. `events` are the connection's poll events.
    bool Serve(Connection& connection, short events) {
        std::string buffer(kMaxMessage, '\0');
        // MSG_TRUNC makes recv tell the message's whole length even when only its head fits.
        const ssize_t n = recv(connection.fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        if (n == 0 && (events & (POLLHUP | POLLRDHUP)) == 0) {
            // An empty message, which reads like the end of the connection but is not.
            SendMessage(connection, "FAIL " + std::to_string(ERROR_INVALID_PARAMETER));
            return true;
        }
        if (n <= 0) {
            connection.broken = true;
            return true;
        }
        if (static_cast<std::size_t>(n) > kMaxMessage) {
            // The rest of the message is gone: a request cut short could read as another, valid one.
            SendMessage(connection, "FAIL " + std::to_string(ERROR_INVALID_PARAMETER));
            return true;
        }
        buffer.resize(static_cast<std::size_t>(n));
        while (!buffer.empty() && (buffer.back() == '\n' || buffer.back() == '\r')) {
            buffer.pop_back();
        }
        if (buffer == "SHUTDOWN") {
            SendMessage(connection, "OK");
            return false;
        }
        if (buffer == "ATTACH") {
            if (!connection.attached) {
                connection.attached = true;
                Connection* target = &connection;
                // Called with the service's lock held, on this thread: it only sends without blocking.
                connection.listener =
                    service.AddListener([target](const wlansvc::Notification& notification) {
                        if (!target->broken) {
                            SendMessage(*target, FormatNotifyEvent(notification));
                        }
                    });
            }
            SendMessage(connection, "OK");
            return true;
        }
        if (buffer == "DETACH") {
            Detach(connection);
            SendMessage(connection, "OK");
            return true;
        }
        SendMessage(connection, HandleCommand(service, buffer));
        return true;
    }

    void Detach(Connection& connection) {
        if (connection.attached) {
            service.RemoveListener(connection.listener);
            connection.attached = false;
        }
    }

    void CloseBroken() {
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->broken) {
                Detach(*it);
                close(it->fd);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
};

ServiceServer::ServiceServer(WlanService& service) : m_impl(std::make_unique<Impl>(service)) {
    if (pipe2(m_impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_impl->wake[0] = m_impl->wake[1] = -1;
    }
}

ServiceServer::~ServiceServer() {
    for (Connection& connection : m_impl->connections) {
        m_impl->Detach(connection);
        close(connection.fd);
    }
    if (m_impl->listenFd >= 0) {
        close(m_impl->listenFd);
        unlink(m_impl->socketPath.c_str());
    }
    for (const int fd : m_impl->wake) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool ServiceServer::Listen(const std::string& socketPath, std::string& error) {
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path) {
        error = "socket path too long";
        return false;
    }
    if (m_impl->wake[0] < 0) {
        error = "cannot create the wake-up pipe";
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    unlink(socketPath.c_str());
    // The folder is private already; the socket is made private too before anyone can connect. A socket
    // needs only read and write to be connected to, so it gets no execute bit.
    const mode_t previous = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || listen(fd, 16) != 0) {
        error = std::strerror(errno);
        close(fd);
        return false;
    }
    m_impl->listenFd = fd;
    m_impl->socketPath = socketPath;
    return true;
}

void ServiceServer::Run(std::chrono::milliseconds idleLimit) {
    using Clock = std::chrono::steady_clock;
    bool idle = false;
    Clock::time_point idleSince{};
    for (;;) {
        int timeoutMs = -1;
        if (idleLimit > std::chrono::milliseconds::zero() && m_impl->connections.empty() &&
            !m_impl->service.IsActive()) {
            const Clock::time_point now = Clock::now();
            if (!idle) {
                idle = true;
                idleSince = now;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(idleSince + idleLimit - now);
            if (left <= std::chrono::milliseconds::zero()) {
                // Nothing is lost: the settings and key are in the state file, and a client that finds no
                // socket starts the service again. The socket goes first, so that no one connects to a
                // service that is about to end.
                unlink(m_impl->socketPath.c_str());
                return;
            }
            timeoutMs = static_cast<int>(std::min<long long>(left.count(), 60000));
        } else {
            idle = false;
        }
        std::vector<pollfd> fds;
        fds.push_back({m_impl->wake[0], POLLIN, 0});
        fds.push_back({m_impl->listenFd, POLLIN, 0});
        for (const Connection& connection : m_impl->connections) {
            fds.push_back({connection.fd, POLLIN | POLLRDHUP, 0});
        }
        if (poll(fds.data(), fds.size(), timeoutMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        std::size_t index = 2;
        bool keepGoing = true;
        for (Connection& connection : m_impl->connections) {
            const short events = fds[index++].revents;
            if (keepGoing && (events & (POLLIN | POLLHUP | POLLRDHUP | POLLERR)) != 0) {
                keepGoing = m_impl->Serve(connection, events);
            }
        }
        if (fds[1].revents & POLLIN) {
            m_impl->Accept();
        }
        m_impl->CloseBroken();
        if (!keepGoing) {
            return;
        }
    }
}

void ServiceServer::Stop() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(m_impl->wake[1], &byte, 1);
}

} // namespace pondwick::sim
