// The icon in the notification area: ON/OFF and the number of devices, Start, Stop and Show; and "Close to
// Tray", off by default, with which closing the window hides it instead of ending the program. Offered only
// where the desktop has a notification area.
#pragma once

#include "app/PondwickDlg.h"
#include "extras/DeviceMemory.h"

#include <functional>
#include <memory>

namespace pondwick::tray {
class TrayIcon;
}

namespace pondwick::extras {

// The switch, kept in the history where there is one.
inline constexpr std::string_view kCloseToTrayFlag = "close-to-tray";

// Window thread only.
class TrayControl {
public:
    // `memory` may be null (no history: the switch starts off each run); it must outlive this. `available`
    // tells whether the desktop has a notification area (DesktopHasTray, or a test's answer).
    TrayControl(CPondwickDlg& window, DeviceMemory* memory, std::function<bool()> available);
    static bool DesktopHasTray();
    ~TrayControl();

    // Makes the icon and the window-menu item when the desktop has a notification area.
    void OnInitialized();
    // Follows the window: its indicator, its rows and its buttons.
    void OnTimer();
    // The icon, for tests; null where there is none.
    tray::TrayIcon* Icon() const { return m_icon.get(); }
    bool OnSysCommand(UINT id);
    bool HideInsteadOfClosing() const;

private:
    void Click(int buttonId);
    void ShowWindowAgain();

    CPondwickDlg& m_window;
    DeviceMemory* m_memory;
    std::function<bool()> m_available;
    std::unique_ptr<tray::TrayIcon> m_icon; // null where there is no notification area
    bool m_closeToTray = false;
};

} // namespace pondwick::extras
