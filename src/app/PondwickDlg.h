// The main window: its data, controls, initialisation, commands and activity log.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/win/guid.h"

// The key field's masking character, saved when the window initialises.
extern WCHAR g_PasswordChar;

class CPondwickDlg : public CDialog {
public:
    explicit CPondwickDlg(CWnd* parent = nullptr);
    ~CPondwickDlg() override;

    // Stamps `text` with the local date and time and passes the line to the debug output.
    void LogActivity(LPCWSTR text);

    // Checks the name and key fields; on failure tells the user and puts the focus on the field to fix.
    bool ValidateInput();
    // Enables or disables the settings controls together; the source list only when sharing may be used.
    void EnableSettingsControls(bool enable);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    // Enter must never end the window.
    void OnOK() override {}

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnClickShowPassword(NMHDR* header, LRESULT* result);
    void OnClickClearFields(NMHDR* header, LRESULT* result);
    void OnClose();

    bool m_bReady;
    bool m_bIcsUsable;
    bool m_bIcsActive;
    bool m_bHostedNetworkStarted;
    GUID m_HostedNetworkGuid;
    CString m_strSsid;
    CString m_strKey;
    int m_nMaxPeers;
    BOOL m_bIsAdmin;
    bool m_bIcsPolicyAllowed;
    HICON m_hIcon;
    CSpinButtonCtrl m_SpinMaxClients;
    int m_nMaxClients;
    CListCtrl m_ListClients;
    CStatic m_StaticStatus;
    CEdit m_EditSsid;
    CEdit m_EditKey;
    CComboBox m_ComboSource;
    CStatic m_StaticOnOff;
    CButton m_BtnStart;
    CButton m_BtnStop;
    CButton m_BtnRefresh;
    CLinkCtrl m_LinkShowPassword;
    CEdit m_EditMaxClients;
};
