// The desktop notification when a device that was never seen before joins: with its name once the window
// has found one (waiting a few seconds for it), else with its MAC alone. Known devices do not alert.
#pragma once

#include "platform/devices/devices.h"
#include "platform/ui/types.h"

#include <chrono>
#include <functional>
#include <vector>

namespace pondwick::extras {

// How long an alert waits for the device's name before it goes with the MAC alone.
inline constexpr std::chrono::seconds kAlertNameWait{5};

// Window thread only.
class NewDeviceAlerts {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Notify = std::function<void(const CString& title, const CString& body)>;
    // The device's name as the window knows it now (label or host name), or empty.
    using NameOf = std::function<CString(const devices::MacAddress&)>;

    NewDeviceAlerts(Notify notify, NameOf nameOf, Clock clock);

    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }

    // `isNew`: the device has never been seen before.
    void OnJoined(const devices::MacAddress& mac, bool isNew);
    // A device that leaves before its name is known is told of at once.
    void OnLeft(const devices::MacAddress& mac);
    // The refresh timer: sends the alerts whose name has been found or whose wait is over.
    void OnTick();

    // The texts of an alert.
    static CString Title();
    static CString Body(const CString& name, const devices::MacAddress& mac);

private:
    struct Pending {
        devices::MacAddress mac;
        std::chrono::steady_clock::time_point since;
    };
    void Send(const devices::MacAddress& mac);

    Notify m_notify;
    NameOf m_nameOf;
    Clock m_clock;
    bool m_enabled = true;
    std::vector<Pending> m_pending;
};

} // namespace pondwick::extras
