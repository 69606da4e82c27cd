/*
 * Reads the wireless radios and their interfaces from the kernel over a raw generic netlink
 * socket. ReadRadios opens one NetlinkSocket and asks the generic netlink controller for the
 * nl80211 family number through FamilyId. It then sends two dump requests in turn, one for radios
 * and one for interfaces, and hands each reply message to ParseRadioMessage or
 * ParseInterfaceMessage. Send and Receive share the socket's sequence counter, and Receive accepts
 * only messages with the number of the last Send, so each request must be fully received before
 * the next is sent. A failure at any step gives nullopt, never a partial snapshot.
 */
#include "hostd/Nl80211Socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// Owns one netlink descriptor and closes it on destruction; copying is deleted so that only one
// owner closes it. Valid is false when any setup step failed.
class NetlinkSocket {
public:
    NetlinkSocket() {
        m_fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_GENERIC);
        if (m_fd < 0) {
            return;
        }
        // A kernel that never answers must not hold the service's one thread.
        const timeval limit{1, 0};
        // nl_pid is left at zero so that the kernel picks the port id when binding.
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        // With the timeout, a recv that waits longer than a second fails, and Receive turns that
        // into false. A failure of either call closes the descriptor, so the object is never half
        // set up.
        if (setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
            bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~NetlinkSocket() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    bool Valid() const { return m_fd >= 0; }

    // Sends a generic netlink request of `family` with `command` and one optional attribute: a string, or
    // a flag when `text` is null (the kernel refuses a flag that carries bytes).
    bool Send(std::uint16_t family, std::uint8_t command, std::uint16_t flags, std::uint16_t attribute = 0,
              const char* text = nullptr) {
        // Sized once: the whole message is known before it is written.
        const std::size_t size = attribute != 0 && text != nullptr ? std::strlen(text) + 1 : 0;
        // The attribute starts right after both headers (16 + 4 bytes). Example: a 7-character
        // name gives size 8 and an attribute length of 4 + 8 = 12, already 4-aligned, so the
        // message is 32 bytes.
        const std::size_t at = NLMSG_HDRLEN + GENL_HDRLEN;
        // The vector is zero-filled, so any alignment padding after the string is sent as zero
        // bytes.
        std::vector<std::byte> message(at + (attribute != 0 ? NLA_ALIGN(NLA_HDRLEN + size) : 0));
        if (attribute != 0) {
            // nla_len counts the header and payload but not the padding; the padding appears only
            // in the buffer size.
            const nlattr header{static_cast<std::uint16_t>(NLA_HDRLEN + size), attribute};
            std::memcpy(message.data() + at, &header, sizeof header);
            if (size != 0) {
                std::memcpy(message.data() + at + NLA_HDRLEN, text, size);
            }
        }
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(message.size());
        header.nlmsg_type = family;
        header.nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | flags);
        // Pre-incremented, so the first request carries 1. Receive compares replies against this
        // counter, so answers to earlier requests are skipped.
        header.nlmsg_seq = ++m_sequence;
        genlmsghdr genl{};
        genl.cmd = command;
        genl.version = 1;
        std::memcpy(message.data(), &header, sizeof header);
        std::memcpy(message.data() + NLMSG_HDRLEN, &genl, sizeof genl);
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        // A short send counts as failure. A zeroed address with nl_pid 0 is addressed to the
        // kernel.
        return sendto(m_fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
                      sizeof kernel) == static_cast<ssize_t>(message.size());
    }

    // Receives the answer to the last request, calling `each` for every message of it, until the end of a
    // dump or the one reply. False on an error reply, a timeout or a malformed message.
    template <typename Each>
    bool Receive(bool dump, Each each) {
        // Several netlink messages may arrive in one read, and the loop below walks through them
        // in turn.
        std::vector<std::byte> buffer(32768);
        for (;;) {
            const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            std::span<const std::byte> rest(buffer.data(), static_cast<std::size_t>(n));
            while (rest.size() >= NLMSG_HDRLEN) {
                nlmsghdr header;
                std::memcpy(&header, rest.data(), sizeof header);
                // A length shorter than a header, or longer than what was read, marks the message
                // as malformed and ends the exchange.
                if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > rest.size()) {
                    return false;
                }
                // Messages with another sequence number are passed over without failing.
                if (header.nlmsg_seq == m_sequence) {
                    if (header.nlmsg_type == NLMSG_DONE) {
                        return true;
                    }
                    if (header.nlmsg_type == NLMSG_ERROR) {
                        nlmsgerr error{};
                        if (header.nlmsg_len >= NLMSG_HDRLEN + sizeof error) {
                            std::memcpy(&error, rest.data() + NLMSG_HDRLEN, sizeof error);
                        }
                        // An error code of 0 is an acknowledgement. It counts as success only for
                        // a single reply, because a dump must end in NLMSG_DONE.
                        return error.error == 0 && !dump;
                    }
                    if (!each(rest.first(header.nlmsg_len))) {
                        return false;
                    }
                    // A request without a dump expects one reply message, so the first matching
                    // message ends the receive.
                    if (!dump) {
                        return true;
                    }
                }
                // Messages are padded to 4 bytes. The min keeps an unpadded last message from
                // stepping past the end of the data read.
                rest = rest.subspan(std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), rest.size()));
            }
        }
    }

private:
    int m_fd = -1;
    std::uint32_t m_sequence = 0;
};

// Generic netlink families get their numbers at run time, so the nl80211 number is looked up by
// name. It is nullopt when the request fails, the reply fails or the reply has no id attribute.
std::optional<std::uint16_t> FamilyId(NetlinkSocket& socket) {
    if (!socket.Send(GENL_ID_CTRL, CTRL_CMD_GETFAMILY, 0, CTRL_ATTR_FAMILY_NAME, NL80211_GENL_NAME)) {
        return std::nullopt;
    }
    std::optional<std::uint16_t> id;
    const bool ok = socket.Receive(false, [&](std::span<const std::byte> message) {
        std::span<const std::byte> rest = message.subspan(NLMSG_HDRLEN + GENL_HDRLEN);
        while (rest.size() >= NLA_HDRLEN) {
            nlattr header;
            std::memcpy(&header, rest.data(), sizeof header);
            if (header.nla_len < NLA_HDRLEN || header.nla_len > rest.size()) {
                return false;
            }
            // NLA_TYPE_MASK strips the nested and byte-order flag bits from the type. The id is 16
            // bits, so at least 2 payload bytes are required.
            if ((header.nla_type & NLA_TYPE_MASK) == CTRL_ATTR_FAMILY_ID &&
                header.nla_len >= NLA_HDRLEN + 2) {
                std::uint16_t value = 0;
                std::memcpy(&value, rest.data() + NLA_HDRLEN, sizeof value);
                id = value;
            }
            rest = rest.subspan(std::min<std::size_t>(NLA_ALIGN(header.nla_len), rest.size()));
        }
        return true;
    });
    // A successful exchange whose reply has no id attribute still gives nullopt, because id stays
    // empty.
    return ok ? id : std::nullopt;
}

} // namespace

std::optional<RadioSnapshot> ReadRadios() {
    NetlinkSocket socket;
    if (!socket.Valid()) {
        return std::nullopt;
    }
    const auto family = FamilyId(socket);
    if (!family) {
        return std::nullopt;
    }
    RadioSnapshot snapshot;
    // Split: a radio's whole description does not fit one message on drivers with many channels.
    if (!socket.Send(*family, NL80211_CMD_GET_WIPHY, NLM_F_DUMP, NL80211_ATTR_SPLIT_WIPHY_DUMP) ||
        !socket.Receive(true, [&](std::span<const std::byte> message) {
            // A false from ParseRadioMessage aborts the whole dump and the snapshot.
            return ParseRadioMessage(message, snapshot.radios);
        })) {
        return std::nullopt;
    }
    if (!socket.Send(*family, NL80211_CMD_GET_INTERFACE, NLM_F_DUMP) ||
        !socket.Receive(true, [&](std::span<const std::byte> message) {
            RadioInterface interface;
            if (ParseInterfaceMessage(message, interface)) {
                snapshot.interfaces.push_back(interface);
            }
            // An interface message that does not parse is skipped and the dump goes on, unlike a
            // radio message.
            return true;
        })) {
        return std::nullopt;
    }
    return snapshot;
}

} // namespace pondwick::hostd
