// The main window: its data, controls, initialisation, commands and activity log.
#pragma once

#include "app/WindowExtras.h"
#include "clients/WlanDevice.h"
#include "core/NotificationSink.h"
#include "core/RefList.h"
#include "ics/IcsConnectionInfo.h"
#include "ics/IcsController.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/win/guid.h"
#include "wlan/WlanHostedNetwork.h"

#include <vector>

// The key field's masking character, saved when the window initialises.
extern WCHAR g_PasswordChar;

// Everything here runs on the window thread. The window owns the managers, the sink and both lists.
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

    // Hooks `extras` (not owned; null for none) into the window; set before DoModal, cleared after it.
    void SetExtras(CWindowExtras* extras) { m_pExtras = extras; }
    // What the extras work on.
    CListCtrl& ClientList() { return m_ListClients; }
    CEdit& SsidField() { return m_EditSsid; }
    CEdit& KeyField() { return m_EditKey; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    // Enter must never end the window.
    void OnOK() override {}

    void OnSysCommand(UINT id, LPARAM lParam);
    // F1: the About box, for desktops whose window manager keeps the window menu to itself.
    void OnHelp();
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnClickShowPassword(NMHDR* header, LRESULT* result);
    void OnClickClearFields(NMHDR* header, LRESULT* result);
    void OnClose();

    // Start-up and routing.
    HRESULT InitWifiManager();
    // Tells the user, once at start-up, why the hosted network cannot be used: the system's text of `hr`
    // and what to do about it.
    void ShowHostedNetworkCause(HRESULT hr);
    // The manager could not reach the wireless service: the window shows the network unavailable rather
    // than idle, with nothing to start or stop.
    void ShowServiceOutOfReach();

    // Starting and stopping. Results are 0 on success, else the failing operation's result code.
    void OnClickedStart();
    void OnClickedStop();
    HRESULT StartHotspot();
    HRESULT StopHotspot();
    void OnStartedUsing();
    void OnStoppedUsing();
    // Switches off the sharing this window set up and logs the outcome; the window counts it as gone only
    // when it is. Returns the failure, or S_OK.
    HRESULT DisableOwnSharing();
    void LoadHostedNetworkSettings();
    // Fields whose value the machine fixes itself (a system hotspot's client limit) are shown read-only, with
    // why.
    void ApplyMachineLimits();

    // The hosted network's notifications.
    void ProcessHostedNetworkEvents();
    void OnNetworkUnavailable();
    void OnNetworkAvailable();
    // The network started or stopped without this window's Start or Stop: its buttons and fields follow.
    void OnStartedElsewhere();
    void OnStoppedElsewhere();

    // The client list.
    void InitClientList();
    void OnTimer(UINT_PTR id);
    void OnStationJoined(CWlanDevice* device);
    // Asks the departing device's resolver to end; the drain waits for it with the others that leave.
    void OnStationLeft(CWlanDevice* device);
    // Blocks until every resolver asked to end has ended, all waited for together.
    void AwaitDepartingResolvers();
    void AddClientRow(CWlanDevice* device);
    void RemoveClientRow(CWlanDevice* device);

    // The Internet source list and sharing.
    void RebuildIcsConnectionList();
    void RefreshInternetSources();
    void FillInternetSourceList();
    HRESULT EnableIcsForSelectedSource();
    // The box and log line of a sharing failure, with `hr` as its code; returns `hr`.
    HRESULT ReportIcsFailure(HRESULT hr);
    // An item of the Internet Source list is chosen, so a start has something to share.
    bool HasSelectedSource();
    // Logs, and names in one box, the connections of the record list that could not be read; each only
    // once while it stays unreadable. Called where the user waits for the list (start-up, the refresh
    // button), never while notifications are handled, whose drain the box's message loop would re-enter.
    void ReportUnreadableConnections();
    void OnRefreshInternetSources();
    bool IsIcsAllowedByPolicy();
    void DisableInputControls();
    void EnableInputControls();

    // What the window runs outside itself; tests replace them. Both block the window thread.
    virtual void RunConsoleTool(LPCWSTR commandLine);
    virtual void PauseWindowThread(DWORD milliseconds);

    // Every field is the window thread's. What crosses threads is guarded inside the objects themselves: the
    // manager's state by its own lock, the sink's queue by its lock, each device's texts and resolver state
    // by the device.
    CIcsController* m_pIcsController; // owned; null while none exists
    CWlanHostedNetwork m_HostedNetwork;
    CNotificationSink* m_pNotificationSink; // owned; detached from the manager before it is deleted
    bool m_bReady;
    CRefList<CWlanDevice> m_Devices;          // one reference per entry, in the order of joining
    CRefList<CWlanDevice> m_DepartingDevices; // left, their resolvers asked to end but not yet waited for
    CRefList<CIcsConnectionInfo> m_IcsConnections; // one reference per record; items of 1004 point here
    bool m_bIcsUsable;
    bool m_bIcsActive;
    bool m_bHostedNetworkStarted;
    GUID m_HostedNetworkGuid;
    CString m_strSsid;
    CString m_strKey;
    int m_nMaxPeers;
    BOOL m_bIsAdmin;
    bool m_bIcsPolicyAllowed;
    HRESULT m_hrIcsCreate; // the last creation of the ICS manager; S_OK before any
    // Set once at start-up: the machine's service turns this user away for not being in its group (named
    // when the service shows it), which the start-up box says instead of the lack of administrator rights.
    bool m_bRefusedByServiceGroup;
    CString m_strServiceGroup;
    std::vector<CString> m_UnreadableToldOf; // the unreadable connections a box has named, as it named them
    HICON m_hIcon;
    CWindowExtras* m_pExtras; // not owned; null for the window as designed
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
