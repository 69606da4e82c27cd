// The kernel's news of interfaces coming and going (rtnetlink link messages).
#pragma once

#include <functional>
#include <string>

namespace pondwick::hostd {

class LinkMonitor {
public:
    LinkMonitor();
    ~LinkMonitor();
    LinkMonitor(const LinkMonitor&) = delete;
    LinkMonitor& operator=(const LinkMonitor&) = delete;

    int Fd() const { return m_fd; }
    // Reads what is waiting and reports each interface named in it: present (added or changed) or removed.
    void Read(const std::function<void(const std::string&, bool present)>& onChange);

private:
    int m_fd = -1;
};

} // namespace pondwick::hostd
