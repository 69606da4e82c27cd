// The main window's construction, data exchange, destruction, initialisation and message routing.
#include "app/PondwickDlg.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_map.h"
#include "res/resource.h"

WCHAR g_PasswordChar = 0;

namespace {
constexpr UINT_PTR kRefreshTimer = 100;
constexpr UINT kRefreshPeriodMs = 500;
} // namespace

// The fields that only initialisation sets start defined (not an administrator, sharing not allowed), so that
// nothing can read an indeterminate value before then.
CPondwickDlg::CPondwickDlg(CWnd* parent)
    : CDialog(IDD_PONDWICK_DIALOG, parent), m_bReady(false), m_bIcsUsable(true), m_bIcsActive(false),
      m_bHostedNetworkStarted(false), m_HostedNetworkGuid{}, m_nMaxPeers(5), m_bIsAdmin(FALSE),
      m_bIcsPolicyAllowed(false), m_hIcon(nullptr), m_nMaxClients(5) {
    m_hIcon = LoadIconW(AfxGetResourceHandle(), IDR_MAINFRAME);
}

CPondwickDlg::~CPondwickDlg() = default;

void CPondwickDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SPIN_MAX_CLIENTS, m_SpinMaxClients);
    DDX_Text(dx, IDC_EDIT_MAX_CLIENTS, m_nMaxClients);
    DDX_Control(dx, IDC_LIST_CLIENTS, m_ListClients);
    DDX_Control(dx, IDC_STATIC_ON_OFF, m_StaticOnOff);
    DDX_Control(dx, IDC_EDIT_SSID, m_EditSsid);
    DDX_Control(dx, IDC_EDIT_KEY, m_EditKey);
    DDX_Control(dx, IDC_COMBO_SOURCE, m_ComboSource);
    DDX_Control(dx, IDC_STATIC_STATUS, m_StaticStatus);
    DDX_Control(dx, IDC_BTN_START, m_BtnStart);
    DDX_Control(dx, IDC_BTN_STOP, m_BtnStop);
    DDX_Control(dx, IDC_BTN_REFRESH, m_BtnRefresh);
    DDX_Control(dx, IDC_LINK_SHOW_PASSWORD, m_LinkShowPassword);
    DDX_Control(dx, IDC_EDIT_MAX_CLIENTS, m_EditMaxClients);
}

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
    };
    return DispatchMessageMap<Self>(*this, kMessageMap, message, wParam, lParam, result) ||
           CDialog::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CPondwickDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPondwickDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BOOL result = TRUE;

    if (CMenu* systemMenu = GetSystemMenu(FALSE); systemMenu != nullptr) {
        CString aboutMenu;
        AfxLoadString(IDS_ABOUTBOX, aboutMenu);
        if (!aboutMenu.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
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

    m_StaticStatus.SetWindowText(u"The hosted network is idle");
    m_StaticOnOff.SetWindowText(u"OFF");

    // FIXME: the allow command, the administrator and policy checks, the ICS and Wi-Fi managers, the settings
    // load and the client-list columns are not wired in yet.

    m_bReady = true;
    m_LinkShowPassword.SetWindowText(u"<a>Show Password</a>");
    SetTimer(kRefreshTimer, kRefreshPeriodMs, nullptr);

    // The status line stays hidden whatever happened above; the ON/OFF indicator is what the user reads.
    m_StaticStatus.ShowWindow(SW_HIDE);
    return result;
}

void CPondwickDlg::OnClose() {
    // Notifications still queued must be swallowed from here on.
    m_bReady = false;
    // FIXME: the disallow command runs here once the console runner is in.
    CDialog::OnClose();
}
