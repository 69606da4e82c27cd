// A client of a wireless service's control socket (the simulated service, or the machine's own
// pondwick-hostd): requests get one reply each; an attached connection also receives unsolicited event
// messages, which start with kEventPrefix. Only portable declarations live here.
#pragma once

#include "platform/wlansvc/backend.h"

#include <deque>
#include <string>
#include <string_view>

namespace pondwick::wlansvc::protocol {

inline constexpr std::string_view kEventPrefix = "<3>";
// The one event the service sends: "<3>HNWK-NOTIFY <source> <code> <hex data>" (numbers in hexadecimal).
inline constexpr std::string_view kNotifyEvent = "HNWK-NOTIFY";
inline constexpr int kDefaultRequestTimeoutMs = 5000;

// An event message for a notification, prefix included.
std::string FormatNotifyEvent(const Notification& notification);
// Reads the body of an event (without prefix) back; false when it is not a notification.
bool ParseNotifyEvent(std::string_view event, Notification& notification);

class ServiceClient {
public:
    ServiceClient() = default;
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    // Returns 0 on success, -1 when nothing answers at `socketPath`, -3 when the socket's permissions refuse
    // our user.
    int Connect(const std::string& socketPath);
    bool IsConnected() const { return m_fd >= 0; }

    // Sends one command and waits for its reply. Returns 0 on success, -1 on error (send or receive failed,
    // the connection is then closed), -2 on timeout. A timeout is not a failure of the service: the
    // connection is dropped so that a late reply cannot be taken for the next one, and the caller may
    // connect again and retry. Blocks.
    int Request(std::string_view command, std::string& reply, int timeoutMs = kDefaultRequestTimeoutMs);

    // Turns this connection into an event stream. Returns 0 on success, -1 on error, -2 on timeout.
    int Attach(int timeoutMs = kDefaultRequestTimeoutMs);
    // Waits for one event; `event` receives it without the prefix. Returns 0 with an event, -2 when the time
    // ran out (not a failure), -1 when the connection is lost. Blocks; a negative time waits without limit.
    int ReceiveEvent(std::string& event, int timeoutMs);

    // Wakes a ReceiveEvent blocked on another thread, which then returns -1. Safe from any thread while the
    // connection is open.
    void Interrupt();
    void Close();

private:
    // One message, or -2 on timeout, -1 on error.
    int Receive(std::string& message, int timeoutMs);

    int m_fd = -1;
    std::deque<std::string> m_pendingEvents; // events that arrived while a reply was awaited
};

} // namespace pondwick::wlansvc::protocol
