// The History box: every device that has joined, with its name, MAC, first and last seen, last IP and total
// data; Rename (the label sticks to the MAC), Forget, and Clear after asking. POSIX builds only.
#pragma once

#include "history/DeviceHistory.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <vector>

namespace pondwick::extras {

// The cells of a device's row, in column order.
std::vector<CString> HistoryRow(const history::DeviceRecord& record);

class CHistoryDlg : public CDialog {
public:
    CHistoryDlg(CWnd* parent, history::DeviceHistory& history);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnRename();
    void OnForget();
    void OnClear();
    // Reads the history again into the list, keeping the selection on `select` when it is still there.
    void Fill(const history::MacAddress* select);
    int SelectedRow() const;

    history::DeviceHistory& m_history;
    std::vector<history::DeviceRecord> m_records; // one per row, in the rows' order
    CListCtrl m_ListDevices;
    CButton m_BtnRename;
    CButton m_BtnForget;
    CButton m_BtnClear;
};

// The user's own name for a device.
class CRenameDlg : public CDialog {
public:
    CRenameDlg(CWnd* parent, CString label);
    const CString& Label() const { return m_label; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    CString m_label;
    CEdit m_EditLabel;
};

} // namespace pondwick::extras
