/*
 * Shows the device history in a dialog list and lets the user rename, forget or clear its entries.
 * OnInitDialog sizes the columns by percentage shares and calls Fill, which reloads every record
 * into m_records and rebuilds the rows so that row i always matches m_records[i]. Each button
 * handler finds its record through SelectedRow, changes the history, then calls Fill again, so the
 * list and m_records cannot drift apart. CRenameDlg edits one label, copying the edit field back
 * into m_label only when OK is pressed.
 */
#include "extras/HistoryBox.h"

#include "extras/Texts.h"
#include "platform/os/codepage.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "res/resource.h"

#include <ctime>

namespace pondwick::extras {

namespace {

// Longest label, in characters, that the rename box's edit field accepts.
constexpr UINT kLabelLimit = 64;

// The shares add up to 100, so the columns fill the list's client width: a 500-pixel list gives
// Name 500 * 20 / 100 = 100 pixels.
const struct {
    const WCHAR* heading;
    int share; // of the list's width, in percent: a MAC address and a time show whole
} kColumns[] = {{TEXT("Name"), 20},      {TEXT("MAC Address"), 19}, {TEXT("First Seen"), 18},
                {TEXT("Last Seen"), 18}, {TEXT("Last IP"), 15},     {TEXT("Total"), 10}};

// A time of zero or less, or one localtime_r cannot convert, leaves the buffer empty and so gives
// an empty cell.
CString LocalTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "";
    if (seconds > 0 && localtime_r(&time, &local) != nullptr) {
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
    }
    return os::Utf8ToUtf16(text);
}

} // namespace

// The Name cell prefers the user's label over the host name; Total adds received and sent bytes.
std::vector<CString> HistoryRow(const history::DeviceRecord& record) {
    return {os::Utf8ToUtf16(!record.label.empty() ? record.label : record.hostName),
            FormatMac(record.mac),
            LocalTime(record.firstSeen),
            LocalTime(record.lastSeen),
            os::Utf8ToUtf16(record.ip),
            FormatBytes(record.received + record.sent)};
}

CHistoryDlg::CHistoryDlg(CWnd* parent, history::DeviceHistory& history)
    : CDialog(IDD_DEVICE_HISTORY, parent), m_history(history) {}

void CHistoryDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST_DEVICES, m_ListDevices);
    DDX_Control(dx, IDC_BTN_RENAME, m_BtnRename);
    DDX_Control(dx, IDC_BTN_FORGET, m_BtnForget);
    DDX_Control(dx, IDC_BTN_CLEAR, m_BtnClear);
}

BOOL CHistoryDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    using Self = CHistoryDlg;
    // Built once, on the first message; only the three button clicks are handled here, and
    // everything else falls through to CDialog.
    static const ui::MessageMapEntry<Self> kMessageMap[] = {
        ui::OnCommand<Self>(BN_CLICKED, IDC_BTN_RENAME, &Self::OnRename),
        ui::OnCommand<Self>(BN_CLICKED, IDC_BTN_FORGET, &Self::OnForget),
        ui::OnCommand<Self>(BN_CLICKED, IDC_BTN_CLEAR, &Self::OnClear),
    };
    return ui::DispatchMessageMap<Self>(*this, kMessageMap, message, wParam, lParam, result) ||
           CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect rect;
    m_ListDevices.GetClientRect(&rect);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        m_ListDevices.InsertColumn(column, kColumns[column].heading, LVCFMT_LEFT,
                                   (rect.right - rect.left) * kColumns[column].share / 100);
    }
    m_ListDevices.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // With no MAC to keep, the first row is selected when there is one.
    Fill(nullptr);
    return TRUE;
}

void CHistoryDlg::Fill(const history::MacAddress* select) {
    m_records = m_history.All();
    m_ListDevices.DeleteAllItems();
    // Starts on the first row, so it stays selected when `select` is null or its MAC is no longer
    // in the history.
    int selected = m_records.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const std::vector<CString> cells = HistoryRow(m_records[i]);
        const int row = m_ListDevices.InsertItem(static_cast<int>(i), cells[0]);
        for (int column = 1; column < static_cast<int>(cells.size()); ++column) {
            m_ListDevices.SetItemText(row, column, cells[static_cast<std::size_t>(column)]);
        }
        if (select != nullptr && m_records[i].mac == *select) {
            selected = row;
        }
    }
    if (selected >= 0) {
        m_ListDevices.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // An empty history disables all three buttons.
    const BOOL any = m_records.empty() ? FALSE : TRUE;
    m_BtnRename.EnableWindow(any);
    m_BtnForget.EnableWindow(any);
    m_BtnClear.EnableWindow(any);
}

int CHistoryDlg::SelectedRow() const {
    const int row = m_ListDevices.GetNextItem(-1, LVNI_SELECTED);
    // Also rejects a row past m_records, so callers can index m_records without further checks.
    return row >= 0 && static_cast<std::size_t>(row) < m_records.size() ? row : -1;
}

void CHistoryDlg::OnRename() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    // Copied rather than referenced, because the Fill below replaces m_records while record.mac is
    // still being read.
    const history::DeviceRecord record = m_records[static_cast<std::size_t>(row)];
    CRenameDlg rename(this, os::Utf8ToUtf16(record.label));
    if (rename.DoModal() != IDOK) {
        return;
    }
    // Fill runs even after a failure, so the list shows what the history actually holds.
    if (!m_history.Rename(record.mac, os::Utf16ToUtf8(rename.Label()))) {
        AfxMessageBox(TEXT("The new name could not be kept in the history file."), MB_ICONERROR);
    }
    Fill(&record.mac);
}

void CHistoryDlg::OnForget() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    if (!m_history.Forget(m_records[static_cast<std::size_t>(row)].mac)) {
        AfxMessageBox(TEXT("The device could not be removed from the history file."), MB_ICONERROR);
    }
    // The forgotten row is gone, so the selection returns to the first row.
    Fill(nullptr);
}

void CHistoryDlg::OnClear() {
    // Only Clear asks before acting; Forget and Rename act at once.
    if (AfxMessageBox(TEXT("Forget every device in the history?"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    if (!m_history.Clear()) {
        AfxMessageBox(TEXT("The history file could not be cleared."), MB_ICONERROR);
    }
    Fill(nullptr);
}

CRenameDlg::CRenameDlg(CWnd* parent, CString label)
    : CDialog(IDD_RENAME_DEVICE, parent), m_label(std::move(label)) {}

void CRenameDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT_LABEL, m_EditLabel);
}

BOOL CRenameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_EditLabel.SetLimitText(kLabelLimit);
    m_EditLabel.SetWindowText(m_label);
    return TRUE;
}

void CRenameDlg::OnOK() {
    // Read before CDialog::OnOK closes the box; on Cancel m_label keeps the label it was given.
    m_EditLabel.GetWindowText(m_label);
    CDialog::OnOK();
}

} // namespace pondwick::extras
