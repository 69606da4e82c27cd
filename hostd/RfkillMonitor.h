// Whether a wireless radio is blocked (the rfkill switch, in software or hardware), from /dev/rfkill.
#pragma once

#include <cstdint>
#include <map>

namespace pondwick::hostd {

class RfkillMonitor {
public:
    RfkillMonitor();
    ~RfkillMonitor();
    RfkillMonitor(const RfkillMonitor&) = delete;
    RfkillMonitor& operator=(const RfkillMonitor&) = delete;

    // -1 on a machine without rfkill: then nothing is ever blocked.
    int Fd() const { return m_fd; }
    // Reads the waiting events; true when the blocked state changed.
    bool Read();
    bool Blocked() const;

private:
    int m_fd = -1;
    std::map<std::uint32_t, bool> m_blocked; // by rfkill index, wireless LAN switches only
};

} // namespace pondwick::hostd
