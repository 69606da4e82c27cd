// The main window's commands: About box, minimised drawing, the two links, and the input checks.
#include "app/AboutDlg.h"
#include "app/PondwickDlg.h"
#include "diagnosis/DiagnosisBox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "res/resource.h"

namespace {

// ValidateInput chooses among these. The combined text is shown when both fields fail, the name
// text when only the name fails.
constexpr WCHAR kNameMessage[] = TEXT("Hosted network name should contain 1 ~ 32 case-sensitive characters.");
constexpr WCHAR kNameAndKeyMessage[] =
    TEXT("Hosted network name should contain 1 ~ 32 case-sensitive characters, and ")
        TEXT("hosted network key contains 8 ~ 63 case-sensitive characters.");
constexpr WCHAR kKeyMessage[] = TEXT("Hosted network key should contain 8 ~ 63 case-sensitive characters.");

} // namespace

// The low four bits of a system command id belong to the system, so ids are compared with those
// bits masked. The extras get any remaining id before the default handling.
void CPondwickDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if ((id & 0xFFF0) == IDM_DIAGNOSE) {
        pondwick::diagnosis::ShowDiagnosisBox(*this);
    } else if (m_pExtras != nullptr && m_pExtras->OnSysCommand(id)) {
        // One of the extras' items.
    } else {
        // The system's own commands, such as move, size and close, take the dialog's default path.
        CDialog::OnSysCommand(id, lParam);
    }
}

// The window menu is out of reach on desktops that keep Alt+Space and the title bar's menu for the window
// manager, so the key a user presses looking for help opens the same About box.
void CPondwickDlg::OnHelp() {
    // Goes through the same handler, so F1 and the window menu open the same About box.
    OnSysCommand(IDM_ABOUTBOX, 0);
}

// Draws the icon only while the window is minimised; at any other time the dialog paints itself.
void CPondwickDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // Centres the icon. A 36-pixel-wide client area and a 32-pixel icon give x = (36 - 32 + 1) / 2
    // = 2.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CPondwickDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

// Toggles by the edit's ES_PASSWORD style. Setting the character to 0 clears that style and shows
// the key, and restoring g_PasswordChar masks it again. The link then names the next action, and
// the edit is invalidated so that it repaints with the new character.
void CPondwickDlg::OnClickShowPassword(NMHDR*, LRESULT* result) {
    *result = 0;
    if ((m_EditKey.GetStyle() & ES_PASSWORD) != 0) {
        m_EditKey.SendMessage(EM_SETPASSWORDCHAR, 0, 0);
        m_LinkShowPassword.SetWindowText(TEXT("<a>Hide Password</a>"));
    } else {
        m_EditKey.SendMessage(EM_SETPASSWORDCHAR, g_PasswordChar, 0);
        m_LinkShowPassword.SetWindowText(TEXT("<a>Show Password</a>"));
    }
    m_EditKey.InvalidateRect(nullptr, TRUE);
}

void CPondwickDlg::OnClickClearFields(NMHDR*, LRESULT* result) {
    *result = 0;
    // The fields are cleared only while no hosted network runs, so the settings of a running
    // hotspot stay in place.
    if (!m_bHostedNetworkStarted) {
        m_EditSsid.SetWindowText(TEXT(""));
        m_EditKey.SetWindowText(TEXT(""));
    }
}

bool CPondwickDlg::ValidateInput() {
    CString ssid;
    CString key;
    m_EditSsid.GetWindowText(ssid);
    m_EditKey.GetWindowText(key);
    // Both ranges are inclusive and counted in characters: the name takes 1–32 and the key 8–63.
    // The name is checked first, so when both fail the focus goes to the name field.
    const bool ssidAcceptable = ssid.size() >= 1 && ssid.size() <= 32;
    const bool keyAcceptable = key.size() >= 8 && key.size() <= 63;
    if (!ssidAcceptable) {
        MessageBoxW(m_hWnd, keyAcceptable ? kNameMessage : kNameAndKeyMessage, nullptr, MB_ICONERROR);
        m_EditSsid.SetFocus();
        return false;
    }
    if (!keyAcceptable) {
        MessageBoxW(m_hWnd, kKeyMessage, nullptr, MB_ICONERROR);
        m_EditKey.SetFocus();
        return false;
    }
    return true;
}

// The source list is enabled only for an administrator, when policy allows sharing and sharing is
// usable. When those do not all hold and `enable` is true, it is left as it was.
void CPondwickDlg::EnableSettingsControls(bool enable) {
    m_EditSsid.EnableWindow(enable);
    m_EditKey.EnableWindow(enable);
    if (!enable) {
        m_ComboSource.EnableWindow(FALSE);
    } else if (m_bIsAdmin && m_bIcsPolicyAllowed && m_bIcsUsable) {
        m_ComboSource.EnableWindow(TRUE);
    }
    m_EditMaxClients.EnableWindow(enable);
    m_SpinMaxClients.EnableWindow(enable);
}
