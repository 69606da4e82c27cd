#include "extras/Extras.h"

#include "extras/BlockedDevicesBox.h"
#include "platform/ui/menu.h"
#include "res/resource.h"

#include <cstring>

namespace pondwick::extras {

namespace {

devices::MacAddress MacOf(const CWlanDevice& device) {
    devices::MacAddress mac{};
    std::memcpy(mac.data(), device.m_MacAddress, mac.size());
    return mac;
}

} // namespace

WindowExtras::WindowExtras(CPondwickDlg& window, ExtrasEnvironment environment)
    : m_window(window), m_environment(std::move(environment)) {}

void WindowExtras::Log(const CString& line) {
    m_window.LogActivity(line.c_str());
}

CString WindowExtras::NameOf(const devices::MacAddress&) const {
    return {};
}

void WindowExtras::OnInitialized() {
    // Asked once: whether the machine counts does not change while the program runs. May block on the
    // service, as the window's own start-up does.
    const bool counted = m_environment.actions.supports(devices::Capability::Usage);
    m_usage = std::make_unique<UsageColumns>(m_window.ClientList(), counted, m_environment.actions.queryUsage,
                                             m_environment.clock, nullptr);
    m_usage->AddColumns();
    m_menu = std::make_unique<DeviceMenu>(m_window.ClientList(), m_window, m_environment.actions,
                                          [this](const CString& line) { Log(line); });
    // After the window's own items, which keep their place at the end of the desktop's.
    if (CMenu* systemMenu = m_window.GetSystemMenu(FALSE); systemMenu != nullptr) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_BLOCKED_DEVICES, TEXT("&Blocked Devices..."));
    }
}

void WindowExtras::OnTimer() {
    if (m_usage) {
        m_usage->OnTick();
    }
}

void WindowExtras::OnStationJoined(CWlanDevice& device) {
    if (m_usage) {
        m_usage->OnJoined(MacOf(device));
    }
}

void WindowExtras::OnStationLeft(const CWlanDevice& device) {
    if (m_usage) {
        m_usage->OnLeft(MacOf(device));
    }
}

bool WindowExtras::OnSysCommand(UINT id) {
    switch (id & 0xFFF0) {
    case IDM_BLOCKED_DEVICES:
        ShowBlockedDevices(
            m_window, m_environment.actions, [this](const devices::MacAddress& mac) { return NameOf(mac); },
            [this](const CString& line) { Log(line); });
        return true;
    default:
        return false;
    }
}

bool WindowExtras::OnContextMenu(HWND window, LPARAM point) {
    return m_menu && m_menu->OnContextMenu(window, point);
}

bool WindowExtras::HideInsteadOfClosing() {
    return false;
}

} // namespace pondwick::extras
