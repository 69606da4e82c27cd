/*
 * Mirrors the window in a notification area icon and offers "Close to Tray" in its window menu.
 * The icon is made only in OnInitialized, and only when m_available answers yes. OnTimer,
 * OnSysCommand and HideInsteadOfClosing check m_icon first, so without an icon they do nothing.
 * OnTimer keeps no state of its own: it reads the indicator text, the row count and the buttons'
 * enabled state back from the window. The switch is read from m_memory at start and written back
 * on each toggle.
 */
#include "extras/TrayControl.h"

#include "platform/tray/tray.h"
#include "platform/ui/menu.h"
#include "res/resource.h"

namespace pondwick::extras {

TrayControl::TrayControl(CPondwickDlg& window, DeviceMemory* memory, std::function<bool()> available)
    : m_window(window), m_memory(memory), m_available(std::move(available)) {}

bool TrayControl::DesktopHasTray() {
    return tray::TrayIcon::Available();
}

TrayControl::~TrayControl() = default;

void TrayControl::OnInitialized() {
    // An empty std::function counts the same as a desktop without a tray.
    if (!m_available || !m_available()) {
        return;
    }
    // Through the buttons, so that the tray's Start and Stop are the window's, checks and boxes included.
    m_icon = std::make_unique<tray::TrayIcon>(tray::TrayIcon::Actions{
        [this] { Click(IDC_BTN_START); }, [this] { Click(IDC_BTN_STOP); }, [this] { ShowWindowAgain(); }});
    m_closeToTray = m_memory != nullptr && m_memory->GetFlag(kCloseToTrayFlag, false);
    if (CMenu* systemMenu = m_window.GetSystemMenu(FALSE); systemMenu != nullptr) {
        systemMenu->AppendMenu(MF_STRING | (m_closeToTray ? MF_CHECKED : MF_UNCHECKED), IDM_CLOSE_TO_TRAY,
                               TEXT("Close to &Tray"));
    }
    // The first update runs before Show, so the icon first appears with the window's current
    // state.
    OnTimer();
    m_icon->Show();
}

void TrayControl::Click(int buttonId) {
    CWnd* button = m_window.GetDlgItem(buttonId);
    // A disabled button is skipped, so the tray cannot start or stop what the window itself
    // refuses.
    if (button != nullptr && button->IsWindowEnabled()) {
        m_window.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(buttonId), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
}

void TrayControl::ShowWindowAgain() {
    m_window.ShowWindow(m_window.IsIconic() ? SW_RESTORE : SW_SHOW);
}

void TrayControl::OnTimer() {
    if (!m_icon) {
        return;
    }
    CString indicator;
    if (CWnd* onOff = m_window.GetDlgItem(IDC_STATIC_ON_OFF); onOff != nullptr) {
        onOff->GetWindowText(indicator);
    }
    // Only the exact text "ON" counts as on; any other text, or a missing control, shows off.
    m_icon->SetState(indicator == TEXT("ON"), m_window.ClientList().GetItemCount());
    const auto enabled = [this](int id) {
        CWnd* button = m_window.GetDlgItem(id);
        return button != nullptr && button->IsWindowEnabled() != FALSE;
    };
    m_icon->SetActionsEnabled(enabled(IDC_BTN_START), enabled(IDC_BTN_STOP));
}

bool TrayControl::OnSysCommand(UINT id) {
    // The mask drops the low four bits of the id before comparing. Without an icon the item was
    // never added, so the command is left to the window.
    if ((id & 0xFFF0) != IDM_CLOSE_TO_TRAY || !m_icon) {
        return false;
    }
    m_closeToTray = !m_closeToTray;
    if (m_memory != nullptr) {
        m_memory->SetFlag(kCloseToTrayFlag, m_closeToTray);
    }
    if (CMenu* systemMenu = m_window.GetSystemMenu(FALSE); systemMenu != nullptr) {
        systemMenu->CheckMenuItem(IDM_CLOSE_TO_TRAY, m_closeToTray ? MF_CHECKED : MF_UNCHECKED);
    }
    return true;
}

bool TrayControl::HideInsteadOfClosing() const {
    return m_closeToTray && m_icon != nullptr;
}

} // namespace pondwick::extras
