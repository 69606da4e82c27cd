// The main window's extras put together: the usage columns, the device menu and the blocked devices' box.
#pragma once

#include "app/PondwickDlg.h"
#include "app/WindowExtras.h"
#include "extras/DeviceActions.h"
#include "extras/DeviceMenu.h"
#include "extras/UsageColumns.h"

#include <memory>

namespace pondwick::extras {

// What the extras reach outside the window; tests replace them.
struct ExtrasEnvironment {
    DeviceActions actions = DeviceActions::Machine();
    UsageColumns::Clock clock = [] { return std::chrono::steady_clock::now(); };
};

class WindowExtras final : public CWindowExtras {
public:
    WindowExtras(CPondwickDlg& window, ExtrasEnvironment environment);

    void OnInitialized() override;
    void OnTimer() override;
    void OnStationJoined(CWlanDevice& device) override;
    void OnStationLeft(const CWlanDevice& device) override;
    bool OnSysCommand(UINT id) override;
    bool OnContextMenu(HWND window, LPARAM point) override;
    bool HideInsteadOfClosing() override;

private:
    void Log(const CString& line);
    CString NameOf(const devices::MacAddress& mac) const;

    CPondwickDlg& m_window;
    ExtrasEnvironment m_environment;
    std::unique_ptr<UsageColumns> m_usage; // made once the window has its columns
    std::unique_ptr<DeviceMenu> m_menu;
};

} // namespace pondwick::extras
