#include "hostd/HostapdControl.h"

#include "platform/os/hex.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// Events above this many, kept while waiting for a reply, are dropped: the resync that follows each check
// finds the stations they would have told of.
constexpr std::size_t kMaxKept = 256;
// A bound on one walk, against a hostapd whose list never ends.
constexpr std::size_t kMaxStations = 2048;
// How often a walk starts again after a station it stood on left in between.
constexpr int kWalkTries = 3;

void TrimEnd(std::string& message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\0')) {
        message.pop_back();
    }
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

HostapdControl::~HostapdControl() {
    Close();
}

bool HostapdControl::Open(const std::string& socketPath, const std::string& localDir) {
    Close();
    static std::atomic<unsigned> counter{0};
    sockaddr_un local{};
    sockaddr_un remote{};
    const std::string localPath =
        localDir + "/ctrl-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    if (!MakeAddress(localPath, local) || !MakeAddress(socketPath, remote)) {
        return false;
    }
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return false;
    }
    unlink(localPath.c_str());
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Close();
        return false;
    }
    m_localPath = localPath;
    if (connect(m_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        Close();
        return false;
    }
    return true;
}

void HostapdControl::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_localPath.empty()) {
        unlink(m_localPath.c_str());
        m_localPath.clear();
    }
    m_kept.clear();
}

bool HostapdControl::Request(const std::string& command, std::string& reply, int timeoutMs) {
    if (m_fd < 0 || send(m_fd, command.data(), command.size(), MSG_NOSIGNAL) < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[8192];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{m_fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // An event that slipped in on this connection is not the reply, but it is still news.
        if (n > 0 && buffer[0] == '<') {
            if (m_kept.size() < kMaxKept) {
                m_kept.emplace_back(buffer, static_cast<std::size_t>(n));
                TrimEnd(m_kept.back());
            }
            continue;
        }
        reply.assign(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

bool HostapdControl::Attach() {
    std::string reply;
    return Request("ATTACH", reply) && reply.rfind("OK", 0) == 0;
}

bool HostapdControl::ReceiveEvent(std::string& event) {
    if (!m_kept.empty()) {
        event = std::move(m_kept.front());
        m_kept.pop_front();
        return true;
    }
    char buffer[8192];
    const ssize_t n = m_fd < 0 ? -1 : recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) {
        return false;
    }
    event.assign(buffer, static_cast<std::size_t>(n));
    TrimEnd(event);
    return true;
}

std::optional<std::vector<StationReply>> HostapdControl::Stations(int timeoutMs) {
    for (int attempt = 0; attempt < kWalkTries; ++attempt) {
        std::vector<StationReply> stations;
        std::string reply;
        if (!Request("STA-FIRST", reply, timeoutMs)) {
            return std::nullopt;
        }
        while (auto station = ParseStationReply(reply)) {
            stations.push_back(*station);
            if (stations.size() > kMaxStations) {
                return std::nullopt;
            }
            if (!Request("STA-NEXT " + HostapdAddress(station->address), reply, timeoutMs)) {
                return std::nullopt;
            }
        }
        // An empty answer ends the list; FAIL means the station we stood on is gone, so we start over.
        if (reply.rfind("FAIL", 0) != 0) {
            return stations;
        }
    }
    return std::nullopt;
}

} // namespace pondwick::hostd
