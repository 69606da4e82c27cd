// The main window's initialisation, message routing and close.
#include "app/PondwickDlg.h"
#include "platform/security/membership.h"
#include "platform/security/service_group.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/win/errors.h"
#include "res/resource.h"

#include <new>

namespace {

constexpr UINT_PTR kRefreshTimer = 100;
constexpr UINT kRefreshPeriodMs = 500;

constexpr WCHAR kNotAdminMessage[] =
    TEXT("The application is not running with Admin privilege, user will not have access to ICS controls.");
constexpr WCHAR kPolicyMessage[] =
    TEXT("ICS is disabled by domain administrator, user will not have access to ICS controls.");

// Membership of the built-in Administrators alias in the calling thread's token; not a member when the
// identity cannot be built or the check fails.
BOOL IsAdministrator() {
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY_VALUE, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
        return FALSE;
    }
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member)) {
        member = FALSE;
    }
    FreeSid(administrators);
    return member;
}

} // namespace

BOOL CPondwickDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    using Self = CPondwickDlg;
    using namespace pondwick::ui;
    static const MessageMapEntry<Self> kMessageMap[] = {
        OnMessage<Self>(WM_SYSCOMMAND, &Self::OnSysCommand),
        OnMessage<Self>(WM_PAINT, &Self::OnPaint),
        OnMessage<Self>(WM_QUERYDRAGICON, &Self::OnQueryDragIcon),
        OnNotify<Self>(NM_CLICK, IDC_LINK_SHOW_PASSWORD, &Self::OnClickShowPassword),
        OnNotify<Self>(NM_CLICK, IDC_LINK_CLEAR_FIELDS, &Self::OnClickClearFields),
        OnMessage<Self>(WM_CLOSE, &Self::OnClose),
        OnCommand<Self>(BN_CLICKED, IDC_BTN_REFRESH, &Self::OnRefreshInternetSources),
        OnCommand<Self>(BN_CLICKED, IDC_BTN_START, &Self::OnClickedStart),
        OnCommand<Self>(BN_CLICKED, IDC_BTN_STOP, &Self::OnClickedStop),
        OnMessage<Self>(WM_TIMER, &Self::OnTimer),
        OnMessage<Self>(WM_HELP, &Self::OnHelp),
    };
    if (m_pExtras != nullptr) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if ((message == WM_CONTEXTMENU && m_pExtras->OnContextMenu(reinterpret_cast<HWND>(wParam), lParam)) ||
            (message == WM_NOTIFY && header != nullptr && m_pExtras->OnNotify(*header))) {
            *result = 0;
            return TRUE;
        }
    }
    return DispatchMessageMap<Self>(*this, kMessageMap, message, wParam, lParam, result) ||
           CDialog::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CPondwickDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOSTED_NETWORK_EVENT) {
        // Before initialisation has finished and once closing has begun, the notifications stay queued.
        if (m_bReady) {
            ProcessHostedNetworkEvents();
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPondwickDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BOOL result = TRUE;

    if (CMenu* systemMenu = GetSystemMenu(FALSE); systemMenu != nullptr) {
        CString aboutMenu;
        AfxLoadString(IDS_ABOUTBOX, aboutMenu);
        CString diagnoseMenu;
        AfxLoadString(IDS_DIAGNOSE, diagnoseMenu);
        if (!aboutMenu.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            if (!diagnoseMenu.empty()) {
                systemMenu->AppendMenu(MF_STRING, IDM_DIAGNOSE, diagnoseMenu.c_str());
            }
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu.c_str());
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    HICON refreshIcon = LoadImageW(AfxGetResourceHandle(), IDI_REFRESH, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
    m_BtnRefresh.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(refreshIcon));

    // Upper bound in the low word, lower bound in the high word.
    m_SpinMaxClients.SendMessage(UDM_SETRANGE, 0, MAKELPARAM(10, 1));

    m_EditSsid.SendMessage(EM_LIMITTEXT, 32, 0);
    m_EditKey.SendMessage(EM_LIMITTEXT, 63, 0);
    g_PasswordChar = static_cast<WCHAR>(m_EditKey.SendMessage(EM_GETPASSWORDCHAR, 0, 0));

    m_StaticStatus.SetWindowText(TEXT("The hosted network is idle"));
    m_StaticOnOff.SetWindowText(TEXT("OFF"));

    RunConsoleTool(TEXT("netsh wlan set hostednetwork mode=allow"));

    m_bIsAdmin = IsAdministrator();
    m_bIcsPolicyAllowed = IsIcsAllowedByPolicy();

    // Each step that fails skips the rest of the set-up, but the status line is hidden on every path.
    do {
        if (!m_bIsAdmin || !m_bIcsPolicyAllowed) {
            m_ComboSource.EnableWindow(FALSE);
            m_bIcsUsable = false;
            // A service that refuses the user refuses the hotspot too: the box about the hosted network below
            // tells the real cause once, where the lack of administrator rights would be the wrong one.
            m_bRefusedByServiceGroup =
                !m_bIsAdmin && pondwick::security::IsRefusedByServiceGroup(m_strServiceGroup);
            if (!m_bRefusedByServiceGroup) {
                MessageBoxW(m_hWnd, !m_bIsAdmin ? kNotAdminMessage : kPolicyMessage, nullptr, MB_ICONERROR);
            }
            m_EditSsid.SetFocus();
        } else if (m_hrIcsCreate = CIcsController::Create(m_pIcsController); FAILED(m_hrIcsCreate)) {
            // No sharing manager at all means no ICS controls, as without the rights to use them; the
            // hotspot itself does not depend on it.
            LogActivity(TEXT("Failed to initialize ICS manager."));
            result = FALSE;
            m_ComboSource.EnableWindow(FALSE);
            m_bIcsUsable = false;
        } else {
            LogActivity(TEXT("Successfully initialized ICS manager."));
            RebuildIcsConnectionList();
            ReportUnreadableConnections();
        }

        if (const HRESULT hr = InitWifiManager(); FAILED(hr)) {
            LogActivity(TEXT("Failed to initialize WiFi manager."));
            if (hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
                hr == HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE)) {
                ShowServiceOutOfReach();
            }
            ShowHostedNetworkCause(hr);
            result = FALSE;
            break;
        }
        LogActivity(TEXT("Successfully initialized WiFi manager."));
        LoadHostedNetworkSettings();
        ApplyMachineLimits();

        // A driver that cannot host a network, or a radio that is off, leaves the network unavailable from
        // the start: Start could only fail with a bare code, so the cause is told now.
        if (WLAN_HOSTED_NETWORK_STATE state = wlan_hosted_network_idle;
            m_HostedNetwork.QueryState(state) == S_OK && state == wlan_hosted_network_unavailable) {
            ShowHostedNetworkCause(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
        }

        if (m_bIsAdmin && m_bIcsPolicyAllowed) {
            RefreshInternetSources();
        }

        m_bReady = true;
        m_LinkShowPassword.SetWindowText(TEXT("<a>Show Password</a>"));
        InitClientList();
        SetTimer(kRefreshTimer, kRefreshPeriodMs, nullptr);
        if (m_pExtras != nullptr) {
            m_pExtras->OnInitialized();
        }
    } while (false);

    // The status line stays hidden whatever happened above; the ON/OFF indicator is what the user reads.
    m_StaticStatus.ShowWindow(SW_HIDE);
    return result;
}

HRESULT CPondwickDlg::InitWifiManager() {
    HRESULT hr = S_OK;
    m_pNotificationSink = new (std::nothrow) CNotificationSink(m_hWnd);
    if (m_pNotificationSink == nullptr) {
        hr = E_OUTOFMEMORY;
    } else if (hr = m_HostedNetwork.Open(); hr == S_OK) {
        if (hr = m_HostedNetwork.AttachSink(m_pNotificationSink); hr == S_OK) {
            bool started = false;
            if (hr = m_HostedNetwork.QueryStarted(started); hr == S_OK) {
                if (started) {
                    m_StaticStatus.SetWindowText(TEXT("The hosted network is active"));
                    m_StaticOnOff.SetWindowText(TEXT("ON"));
                }
                return S_OK;
            }
        }
    }
    if (m_pNotificationSink != nullptr) {
        // A sink that was attached must be let go before it is deleted; detaching one that never was is
        // harmless.
        m_HostedNetwork.DetachSink();
        delete m_pNotificationSink;
        m_pNotificationSink = nullptr;
    }
    return hr;
}

void CPondwickDlg::ShowServiceOutOfReach() {
    m_StaticStatus.SetWindowText(TEXT("The hosted network is unavailable"));
    m_StaticOnOff.SetWindowText(TEXT("OFF"));
    m_BtnStart.EnableWindow(FALSE);
    m_BtnStop.EnableWindow(FALSE);
    m_ComboSource.EnableWindow(FALSE);
}

void CPondwickDlg::OnClose() {
    if (m_pExtras != nullptr && m_pExtras->HideInsteadOfClosing()) {
        ShowWindow(SW_HIDE);
        return;
    }
    // Notifications still queued must be swallowed from here on.
    m_bReady = false;
    RunConsoleTool(TEXT("netsh wlan set hostednetwork mode=disallow"));
    CDialog::OnClose();
}
