// A connection to hostapd's control socket: requests with replies, or (attached) its events.
#pragma once

#include "hostd/HostapdMessages.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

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

    // One request and its reply. False on a send error or when no reply comes in time. Events that come
    // first are kept for ReceiveEvent.
    bool Request(const std::string& command, std::string& reply, int timeoutMs = 2000);
    // Asks for events on this connection. hostapd renews the request of a connection it still serves, so
    // asking again never doubles the events.
    bool Attach();
    // One event without blocking: a kept one first, then one waiting on the socket; false when there is none.
    bool ReceiveEvent(std::string& event);
    // The stations hostapd knows, walked one by one (STA-FIRST, then STA-NEXT after each: hostapd has no
    // request for them all). nullopt when hostapd does not answer or keeps losing our place.
    std::optional<std::vector<StationReply>> Stations(int timeoutMs = 500);

private:
    int m_fd = -1;
    std::string m_localPath;
    std::deque<std::string> m_kept;
};

} // namespace pondwick::hostd
