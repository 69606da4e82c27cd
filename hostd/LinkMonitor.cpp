/*
 * Opens a nonblocking rtnetlink socket joined to the link group, whose descriptor the caller
 * polls. On Read it drains every queued datagram and reports the interface name of each new-link
 * or deleted-link message. When the socket cannot be created or bound, Fd is -1 and Read reports
 * nothing.
 */
#include "hostd/LinkMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pondwick::hostd {

LinkMonitor::LinkMonitor() {
    m_fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_fd < 0) {
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK;
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

LinkMonitor::~LinkMonitor() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void LinkMonitor::Read(const std::function<void(const std::string&, bool)>& onChange) {
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Ends on an empty queue (EAGAIN) or any error; a datagram can hold several messages,
        // walked below.
        if (n <= 0) {
            return;
        }
        int length = static_cast<int>(n);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type != RTM_NEWLINK && header->nlmsg_type != RTM_DELLINK) {
                continue;
            }
            auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(header));
            int attributesLength = static_cast<int>(IFLA_PAYLOAD(header));
            for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                if (attribute->rta_type == IFLA_IFNAME) {
                    const auto* name = static_cast<const char*>(RTA_DATA(attribute));
                    const std::size_t size = RTA_PAYLOAD(attribute);
                    // The name attribute includes its terminating NUL; reassigning from c_str cuts
                    // the string at the first NUL, so wlan0 followed by a NUL becomes wlan0.
                    std::string text(name, size);
                    text = text.c_str();
                    onChange(text, header->nlmsg_type == RTM_NEWLINK);
                }
            }
        }
    }
}

} // namespace pondwick::hostd
