// The main window's extras put together: the usage columns, the device menu, the blocked devices' box, the
// history with its box, the new-device alerts, the QR code and the tray icon.
#pragma once

#include "app/PondwickDlg.h"
#include "app/WindowExtras.h"
#include "extras/DeviceActions.h"
#include "extras/DeviceMemory.h"
#include "extras/DeviceMenu.h"
#include "extras/NewDeviceAlerts.h"
#include "extras/TrayControl.h"
#include "extras/UsageColumns.h"

#include <map>
#include <memory>

namespace pondwick::extras {

// The switch of the new-device alerts, kept in the history.
inline constexpr std::string_view kAlertsFlag = "new-device-alerts";

// What the extras reach outside the window; tests replace them.
struct ExtrasEnvironment {
    DeviceActions actions = DeviceActions::Machine();
    UsageColumns::Clock clock = [] { return std::chrono::steady_clock::now(); };
    std::function<std::unique_ptr<DeviceMemory>(CString& why)> openMemory = DeviceMemory::Open;
    // A desktop notification; false when none could be shown.
    std::function<bool(const CString& title, const CString& body)> notify = ShowDesktopNotification;
    // Whether the desktop has a notification area for the tray icon.
    std::function<bool()> trayAvailable = TrayControl::DesktopHasTray;

    static bool ShowDesktopNotification(const CString& title, const CString& body);
};

// Window thread only.
class WindowExtras final : public CWindowExtras {
public:
    WindowExtras(CPondwickDlg& window, ExtrasEnvironment environment);

    void OnInitialized() override;
    void OnTimer() override;
    void OnStationJoined(CWlanDevice& device) override;
    void OnStationLeft(const CWlanDevice& device) override;
    bool OnSysCommand(UINT id) override;
    bool OnNotify(const NMHDR& header) override;
    bool OnContextMenu(HWND window, LPARAM point) override;
    bool HideInsteadOfClosing() override;

    // The tray's part, for tests; null before the window has initialised.
    TrayControl* Tray() const { return m_tray.get(); }

private:
    void Log(const CString& line);
    // The label the user gave, else the host name last found.
    CString NameOf(const devices::MacAddress& mac) const;
    // Tells the history what the resolvers have found since the last tick.
    void RecordWhatIsSeen();
    void SetAlerts(bool on);

    CPondwickDlg& m_window;
    ExtrasEnvironment m_environment;
    std::unique_ptr<DeviceMemory> m_memory; // null without a history
    CString m_whyNoMemory;
    std::int64_t m_readingBegun = 0; // the history's state before the machine's counters were last asked
    std::unique_ptr<UsageColumns> m_usage; // made once the window has its columns
    std::unique_ptr<DeviceMenu> m_menu;
    std::unique_ptr<NewDeviceAlerts> m_alerts; // only with a history, which tells new from known
    std::map<devices::MacAddress, std::pair<CString, CString>> m_recorded; // host name and IP last recorded
    std::unique_ptr<TrayControl> m_tray;
};

} // namespace pondwick::extras
