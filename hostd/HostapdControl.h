// A connection to hostapd's control socket: requests with replies, or (attached) its events.
#pragma once

#include <string>

namespace pondwick::hostd {

class HostapdControl {
public:
    HostapdControl() = default;
    ~HostapdControl();
    HostapdControl(const HostapdControl&) = delete;
    HostapdControl& operator=(const HostapdControl&) = delete;

    // `socketPath` is hostapd's (<ctrl_interface>/<interface>); our end is bound in `localDir`.
    bool Open(const std::string& socketPath, const std::string& localDir);
    void Close();
    int Fd() const { return m_fd; }

    // One request and its reply. False on a send error or when no reply comes in time.
    bool Request(const std::string& command, std::string& reply, int timeoutMs = 2000);
    // Asks for events on this connection.
    bool Attach();
    // One waiting message without blocking; false when there is none.
    bool ReceiveEvent(std::string& event);

private:
    int m_fd = -1;
    std::string m_localPath;
};

} // namespace pondwick::hostd
