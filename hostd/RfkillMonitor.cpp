#include "hostd/RfkillMonitor.h"

#include <cstring>
#include <fcntl.h>
#include <linux/rfkill.h>
#include <unistd.h>

namespace pondwick::hostd {

RfkillMonitor::RfkillMonitor() {
    // Opening it reports every switch there is, so the first Read knows the present state.
    m_fd = open("/dev/rfkill", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0) {
        Read();
    }
}

RfkillMonitor::~RfkillMonitor() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool RfkillMonitor::Read() {
    const bool before = Blocked();
    // Newer kernels send longer events; the fields read here are at the start of every version.
    unsigned char buffer[64];
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n < static_cast<ssize_t>(RFKILL_EVENT_SIZE_V1)) {
            break;
        }
        rfkill_event event{};
        std::memcpy(&event, buffer, RFKILL_EVENT_SIZE_V1);
        if (event.type != RFKILL_TYPE_WLAN && event.type != RFKILL_TYPE_ALL) {
            continue;
        }
        if (event.op == RFKILL_OP_DEL) {
            m_blocked.erase(event.idx);
        } else if (event.op == RFKILL_OP_ADD || event.op == RFKILL_OP_CHANGE) {
            m_blocked[event.idx] = event.soft != 0 || event.hard != 0;
        }
    }
    return Blocked() != before;
}

bool RfkillMonitor::Blocked() const {
    for (const auto& [index, blocked] : m_blocked) {
        if (blocked) {
            return true;
        }
    }
    return false;
}

} // namespace pondwick::hostd
