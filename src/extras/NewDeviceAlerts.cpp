/*
 * Queues one alert per new device and sends it once, whichever comes first: a tick that finds its
 * name, a tick after kAlertNameWait, or the device leaving. m_pending holds at most one entry per
 * MAC, and switching alerts off empties it.
 */
#include "extras/NewDeviceAlerts.h"

#include "extras/Texts.h"

#include <algorithm>

namespace pondwick::extras {

NewDeviceAlerts::NewDeviceAlerts(Notify notify, NameOf nameOf, Clock clock)
    : m_notify(std::move(notify)), m_nameOf(std::move(nameOf)), m_clock(std::move(clock)) {}

void NewDeviceAlerts::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        // Switched off means no alert from now on, also for devices that joined a moment ago.
        m_pending.clear();
    }
}

CString NewDeviceAlerts::Title() {
    return TEXT("A new device joined the hotspot");
}

CString NewDeviceAlerts::Body(const CString& name, const devices::MacAddress& mac) {
    return name.empty() ? FormatMac(mac) : name + TEXT(" (") + FormatMac(mac) + TEXT(")");
}

void NewDeviceAlerts::OnJoined(const devices::MacAddress& mac, bool isNew) {
    if (!m_enabled || !isNew) {
        return;
    }
    const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                                     [&](const Pending& pending) { return pending.mac == mac; });
    // A repeated join while waiting keeps the first time, so the wait is not restarted.
    if (!waiting) {
        m_pending.push_back({mac, m_clock()});
    }
}

void NewDeviceAlerts::Send(const devices::MacAddress& mac) {
    m_notify(Title(), Body(m_nameOf(mac), mac));
}

void NewDeviceAlerts::OnLeft(const devices::MacAddress& mac) {
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&](const Pending& pending) { return pending.mac == mac; });
    if (found != m_pending.end()) {
        // Copied because erase invalidates `found`.
        const devices::MacAddress gone = found->mac;
        m_pending.erase(found);
        Send(gone);
    }
}

void NewDeviceAlerts::OnTick() {
    const auto now = m_clock();
    std::vector<devices::MacAddress> due;
    // A device that joined at t with no name stays pending at t+3 and is sent with its MAC alone
    // on the first tick at or after t+5. Due alerts are sent only after erase_if has finished.
    std::erase_if(m_pending, [&](const Pending& pending) {
        if (now - pending.since >= kAlertNameWait || !m_nameOf(pending.mac).empty()) {
            due.push_back(pending.mac);
            return true;
        }
        return false;
    });
    for (const devices::MacAddress& mac : due) {
        Send(mac);
    }
}

} // namespace pondwick::extras
