/*
 * Runs the modal box of blocked devices. OnInitDialog reads the blocked MACs once through the
 * injected actions and fills one row per MAC. OnUnblock asks the machine to unblock the selected
 * one and logs the outcome. On success it removes the row and its m_blocked entry together, so row
 * indexes keep matching the vector. ShowBlockedDevices checks the Block capability before creating
 * the box, and failures show their error code in hexadecimal.
 */
#include "extras/BlockedDevicesBox.h"

#include "extras/Texts.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "res/resource.h"

#include <cstdio>

namespace pondwick::extras {

namespace {

// Appends ". Error code 5." for 5, or ". Error code 80004005." for 0x80004005; each ASCII byte is
// widened to a WCHAR one by one.
CString WithCode(const CString& text, DWORD error) {
    char code[48];
    std::snprintf(code, sizeof(code), ". Error code %lx.", static_cast<unsigned long>(error));
    CString result = text;
    for (const char* c = code; *c != '\0'; ++c) {
        result.push_back(static_cast<WCHAR>(*c));
    }
    return result;
}

} // namespace

CString UnblockLine(const CString& mac, DWORD error) {
    const CString device = TEXT("device \"") + mac + TEXT("\"");
    // Zero is success and gives "Unblocked device "<mac>""; any other value gives "Failed to
    // unblock device "<mac>"" followed by the code.
    return error == 0 ? TEXT("Unblocked ") + device : WithCode(TEXT("Failed to unblock ") + device, error);
}

CBlockedDevicesDlg::CBlockedDevicesDlg(CWnd* parent, const DeviceActions& actions, NameOf nameOf,
                                       ActivityLog log)
    : CDialog(IDD_BLOCKED_DEVICES, parent), m_actions(actions), m_nameOf(std::move(nameOf)),
      m_log(std::move(log)) {}

void CBlockedDevicesDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST_DEVICES, m_ListDevices);
    DDX_Control(dx, IDC_BTN_UNBLOCK, m_BtnUnblock);
}

BOOL CBlockedDevicesDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    using Self = CBlockedDevicesDlg;
    static const ui::MessageMapEntry<Self> kMessageMap[] = {
        ui::OnCommand<Self>(BN_CLICKED, IDC_BTN_UNBLOCK, &Self::OnUnblock),
    };
    return ui::DispatchMessageMap<Self>(*this, kMessageMap, message, wParam, lParam, result) ||
           CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CBlockedDevicesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect rect;
    m_ListDevices.GetClientRect(&rect);
    // Two columns of equal width, each half of the client area.
    const int width = (rect.right - rect.left) / 2;
    m_ListDevices.InsertColumn(0, TEXT("MAC Address"), LVCFMT_LEFT, width);
    m_ListDevices.InsertColumn(1, TEXT("Name"), LVCFMT_LEFT, width);
    m_ListDevices.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

    BeginWaitCursor();
    const DWORD error = m_actions.queryBlocked(m_blocked);
    EndWaitCursor();
    // Anything partly read is dropped, so after the error box the list is empty and Unblock is
    // disabled.
    if (error != 0) {
        m_blocked.clear();
        AfxMessageBox(WithCode(TEXT("The blocked devices could not be read"), error).c_str(), MB_ICONERROR);
    }
    for (std::size_t i = 0; i < m_blocked.size(); ++i) {
        const int row = m_ListDevices.InsertItem(static_cast<int>(i), FormatMac(m_blocked[i]));
        // Without a name lookup, the Name column stays empty.
        m_ListDevices.SetItemText(row, 1, m_nameOf ? m_nameOf(m_blocked[i]) : CString());
    }
    if (!m_blocked.empty()) {
        m_ListDevices.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_BtnUnblock.EnableWindow(!m_blocked.empty());
    return TRUE;
}

void CBlockedDevicesDlg::OnUnblock() {
    const int row = m_ListDevices.GetNextItem(-1, LVNI_SELECTED);
    // No selection (-1), or a row beyond m_blocked, does nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= m_blocked.size()) {
        return;
    }
    const devices::MacAddress mac = m_blocked[static_cast<std::size_t>(row)];
    BeginWaitCursor();
    const DWORD error = m_actions.unblock(mac);
    EndWaitCursor();
    const CString line = UnblockLine(FormatMac(mac), error);
    m_log(line);
    // On failure the row stays in place, so the user can try again.
    if (error != 0) {
        AfxMessageBox(line.c_str(), MB_ICONERROR);
        return;
    }
    m_ListDevices.DeleteItem(row);
    m_blocked.erase(m_blocked.begin() + row);
    if (!m_blocked.empty()) {
        // Selects the row that moved into the removed one's place, or the new last row: removing
        // row 2 of 3 gives min(2, 1), which selects row 1.
        const int next = std::min(row, static_cast<int>(m_blocked.size()) - 1);
        m_ListDevices.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_BtnUnblock.EnableWindow(!m_blocked.empty());
}

void ShowBlockedDevices(CWnd& owner, const DeviceActions& actions, NameOf nameOf, ActivityLog log) {
    // Without the Block capability, the machine's reason is shown instead of the box.
    if (!actions.supports(devices::Capability::Block)) {
        AfxMessageBox(FromWide(actions.whyUnsupported(devices::Capability::Block)).c_str(),
                      MB_ICONINFORMATION);
        return;
    }
    CBlockedDevicesDlg box(&owner, actions, std::move(nameOf), std::move(log));
    box.DoModal();
}

} // namespace pondwick::extras
