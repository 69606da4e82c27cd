// The wireless service protocol's socket client. Only POSIX code lives here.
#include "platform/wlansvc/protocol/ServiceClient.h"

#include "platform/wlansvc/protocol/Text.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pondwick::wlansvc::protocol {

namespace {

constexpr std::size_t kMaxMessage = 65536;

std::string HexNumber(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

std::string FormatNotifyEvent(const Notification& notification) {
    return std::string(kEventPrefix) + std::string(kNotifyEvent) + " " + HexNumber(notification.source) +
           " " + HexNumber(notification.code) + " " + HexEncode(notification.data);
}

bool ParseNotifyEvent(std::string_view event, Notification& notification) {
    const std::vector<std::string> words = SplitWords(event);
    if (words.size() != 4 || words[0] != kNotifyEvent) {
        return false;
    }
    const auto source = ParseNumber(words[1]);
    const auto code = ParseNumber(words[2]);
    auto data = HexDecode(words[3]);
    if (!source || !code || !data) {
        return false;
    }
    notification = Notification{*source, *code, std::move(*data)};
    return true;
}

ServiceClient::~ServiceClient() {
    Close();
}

int ServiceClient::Connect(const std::string& socketPath) {
    Close();
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A socket, or a folder on its path, that our user may not open: the service is there, but keeps
        // its group's socket from the rest.
        const bool denied = errno == EACCES || errno == EPERM;
        close(fd);
        return denied ? -3 : -1;
    }
    m_fd = fd;
    return 0;
}

int ServiceClient::Receive(std::string& message, int timeoutMs) {
    if (m_fd < 0) {
        return -1;
    }
    pollfd entry{m_fd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&entry, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return -1;
        }
        if (ready == 0) {
            return -2;
        }
        break;
    }
    std::string buffer(kMaxMessage, '\0');
    ssize_t n;
    do {
        n = recv(m_fd, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == ECONNRESET) {
        // A service that closed with our request unread resets the connection, yet the message it sent
        // before (a refusal) still waits behind that report.
        do {
            n = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
    }
    if (n <= 0) {
        return -1;
    }
    buffer.resize(static_cast<std::size_t>(n));
    message = std::move(buffer);
    return 0;
}

int ServiceClient::Request(std::string_view command, std::string& reply, int timeoutMs) {
    if (m_fd < 0) {
        return -1;
    }
    // A service that refuses its peer sends one message and closes the connection: that message is the
    // answer.
    const auto takeRefusal = [&] {
        std::string message;
        const bool refused = Receive(message, 0) == 0 && message.rfind(kEventPrefix, 0) != 0;
        Close();
        if (refused) {
            reply = std::move(message);
            return 0;
        }
        return -1;
    };
    // Sending to a closed connection makes the kernel discard what waits to be read, so a connection the
    // service has already closed is read first.
    if (pollfd entry{m_fd, POLLIN, 0}; poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP) != 0) {
        return takeRefusal();
    }
    ssize_t sent;
    do {
        sent = send(m_fd, command.data(), command.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(command.size())) {
        // The service closed while we sent.
        return takeRefusal();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::string message;
        const int result = Receive(message, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (result != 0) {
            Close();
            return result;
        }
        if (message.compare(0, kEventPrefix.size(), kEventPrefix) == 0) {
            m_pendingEvents.push_back(message.substr(kEventPrefix.size()));
            continue;
        }
        reply = std::move(message);
        return 0;
    }
}

int ServiceClient::Attach(int timeoutMs) {
    std::string reply;
    const int result = Request("ATTACH", reply, timeoutMs);
    if (result != 0) {
        return result;
    }
    return reply == "OK" ? 0 : -1;
}

int ServiceClient::ReceiveEvent(std::string& event, int timeoutMs) {
    if (!m_pendingEvents.empty()) {
        event = std::move(m_pendingEvents.front());
        m_pendingEvents.pop_front();
        return 0;
    }
    for (;;) {
        std::string message;
        const int result = Receive(message, timeoutMs);
        if (result != 0) {
            return result;
        }
        if (message.compare(0, kEventPrefix.size(), kEventPrefix) == 0) {
            event = message.substr(kEventPrefix.size());
            return 0;
        }
        // A stray reply on an event stream carries nothing for us.
    }
}

void ServiceClient::Interrupt() {
    if (m_fd >= 0) {
        shutdown(m_fd, SHUT_RDWR);
    }
}

void ServiceClient::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_pendingEvents.clear();
}

} // namespace pondwick::wlansvc::protocol
