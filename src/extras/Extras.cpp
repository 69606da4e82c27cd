#include "extras/Extras.h"

#include "extras/BlockedDevicesBox.h"
#include "extras/QrBox.h"
#include "extras/Texts.h"
#include "platform/notify/notify.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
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

bool ExtrasEnvironment::ShowDesktopNotification(const CString& title, const CString& body) {
    // Bounded, as the window thread needs: a desktop without the service answers at once or within its limit.
    return notify::Available() && notify::ShowNotification(ToWide(title), ToWide(body)) == 0;
}

WindowExtras::WindowExtras(CPondwickDlg& window, ExtrasEnvironment environment)
    : m_window(window), m_environment(std::move(environment)) {}

void WindowExtras::Log(const CString& line) {
    m_window.LogActivity(line.c_str());
}

CString WindowExtras::NameOf(const devices::MacAddress& mac) const {
    // The history has the user's label, else the last host name, which each tick records before it is read.
    if (CString remembered = m_memory ? m_memory->NameOf(mac) : CString(); !remembered.empty()) {
        return remembered;
    }
    CListCtrl& list = m_window.ClientList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const auto* device = reinterpret_cast<const CWlanDevice*>(list.GetItemData(row));
        if (device != nullptr && MacOf(*device) == mac) {
            return device->GetHostName();
        }
    }
    return {};
}

void WindowExtras::OnInitialized() {
    m_memory = m_environment.openMemory(m_whyNoMemory);
    if (!m_memory) {
        Log(TEXT("No device history: ") + m_whyNoMemory);
    }
    // Asked once: whether the machine counts does not change while the program runs. May block on the
    // service, as the window's own start-up does.
    const bool counted = m_environment.actions.supports(devices::Capability::Usage);
    // The history counts each byte once however many windows read the machine: it learns where the file
    // stood before each question, and drops an answer that another window's newer one may have overtaken.
    m_usage = std::make_unique<UsageColumns>(
        m_window.ClientList(), counted,
        [this](std::vector<devices::DeviceUsage>& usage) {
            m_readingBegun = m_memory ? m_memory->BeginReading() : 0;
            return m_environment.actions.queryUsage(usage);
        },
        m_environment.clock,
        [this](const std::vector<devices::DeviceUsage>& readings) {
            if (m_memory) {
                m_memory->AddReadings(m_readingBegun, readings);
            }
        });
    m_usage->AddColumns();
    // The list and the window grow by the added columns, so that a device's counters show beside its
    // addresses without scrolling; every control keeps its place.
    m_window.ClientList().GrowWindow(m_usage->AddedWidth(), 0);
    m_window.GrowWindow(m_usage->AddedWidth(), 0);
    m_menu = std::make_unique<DeviceMenu>(m_window.ClientList(), m_window, m_environment.actions,
                                          [this](const CString& line) { Log(line); });
    if (m_memory) {
        m_alerts = std::make_unique<NewDeviceAlerts>(
            [this](const CString& title, const CString& body) { m_environment.notify(title, body); },
            [this](const devices::MacAddress& mac) { return NameOf(mac); }, m_environment.clock);
        m_alerts->SetEnabled(m_memory->GetFlag(kAlertsFlag, true));
    }
    AddQrLink(m_window);
    m_tray = std::make_unique<TrayControl>(m_window, m_memory.get(), m_environment.trayAvailable);

    // After the window's own items, which keep their place at the end of the desktop's.
    if (CMenu* systemMenu = m_window.GetSystemMenu(FALSE); systemMenu != nullptr) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_BLOCKED_DEVICES, TEXT("&Blocked Devices..."));
        systemMenu->AppendMenu(MF_STRING, IDM_HISTORY, TEXT("&History..."));
        if (m_alerts) {
            systemMenu->AppendMenu(MF_STRING | (m_alerts->Enabled() ? MF_CHECKED : MF_UNCHECKED),
                                   IDM_NEW_DEVICE_ALERTS, TEXT("New-Device &Alerts"));
        }
    }
    m_tray->OnInitialized();
}

void WindowExtras::RecordWhatIsSeen() {
    CListCtrl& list = m_window.ClientList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const auto* device = reinterpret_cast<const CWlanDevice*>(list.GetItemData(row));
        if (device == nullptr) {
            continue;
        }
        std::pair<CString, CString> seen{device->GetHostName(), device->GetIpAddress()};
        if (seen.first.empty() && seen.second.empty()) {
            continue;
        }
        auto& recorded = m_recorded[MacOf(*device)];
        if (recorded != seen) {
            m_memory->RecordSeen(MacOf(*device), seen.first, seen.second);
            recorded = std::move(seen);
        }
    }
}

void WindowExtras::OnTimer() {
    if (m_memory) {
        RecordWhatIsSeen();
    }
    if (m_alerts) {
        m_alerts->OnTick();
    }
    if (m_usage) {
        m_usage->OnTick();
    }
    if (m_tray) {
        m_tray->OnTimer();
    }
}

void WindowExtras::OnStationJoined(CWlanDevice& device) {
    const devices::MacAddress mac = MacOf(device);
    if (m_usage) {
        m_usage->OnJoined(mac);
    }
    if (m_memory) {
        const bool isNew = m_memory->RecordJoin(mac);
        if (m_alerts) {
            m_alerts->OnJoined(mac, isNew);
        }
    }
}

void WindowExtras::OnStationLeft(const CWlanDevice& device) {
    const devices::MacAddress mac = MacOf(device);
    if (m_usage) {
        m_usage->OnLeft(mac);
    }
    if (m_alerts) {
        m_alerts->OnLeft(mac);
    }
    m_recorded.erase(mac);
}

void WindowExtras::SetAlerts(bool on) {
    m_alerts->SetEnabled(on);
    m_memory->SetFlag(kAlertsFlag, on);
    if (CMenu* systemMenu = m_window.GetSystemMenu(FALSE); systemMenu != nullptr) {
        systemMenu->CheckMenuItem(IDM_NEW_DEVICE_ALERTS, on ? MF_CHECKED : MF_UNCHECKED);
    }
}

bool WindowExtras::OnSysCommand(UINT id) {
    switch (id & 0xFFF0) {
    case IDM_BLOCKED_DEVICES:
        ShowBlockedDevices(
            m_window, m_environment.actions, [this](const devices::MacAddress& mac) { return NameOf(mac); },
            [this](const CString& line) { Log(line); });
        return true;
    case IDM_HISTORY:
        if (m_memory) {
            m_memory->ShowBox(m_window);
        } else {
            AfxMessageBox((TEXT("No history of devices is kept: ") + m_whyNoMemory).c_str(),
                          MB_ICONINFORMATION);
        }
        return true;
    case IDM_NEW_DEVICE_ALERTS:
        if (m_alerts) {
            SetAlerts(!m_alerts->Enabled());
        }
        return true;
    default:
        return m_tray && m_tray->OnSysCommand(id);
    }
}

bool WindowExtras::OnNotify(const NMHDR& header) {
    if (header.idFrom != static_cast<UINT_PTR>(kQrLinkId) || header.code != NM_CLICK) {
        return false;
    }
    CString ssid;
    CString key;
    m_window.SsidField().GetWindowText(ssid);
    m_window.KeyField().GetWindowText(key);
    ShowQrBox(m_window, ssid, key);
    return true;
}

bool WindowExtras::OnContextMenu(HWND window, LPARAM point) {
    return m_menu && m_menu->OnContextMenu(window, point);
}

bool WindowExtras::HideInsteadOfClosing() {
    return m_tray && m_tray->HideInsteadOfClosing();
}

} // namespace pondwick::extras
