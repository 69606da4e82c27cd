// The main window's construction, data exchange and destruction, and what it runs outside itself.
#include "app/PondwickDlg.h"

#include "clients/RunConsoleCommand.h"
#include "platform/os/thread.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_template.h"
#include "res/resource.h"

WCHAR g_PasswordChar = 0;

// The fields that only initialisation sets start defined (not an administrator, sharing not allowed), so that
// nothing can read an indeterminate value before then.
CPondwickDlg::CPondwickDlg(CWnd* parent)
    : CDialog(IDD_PONDWICK_DIALOG, parent), m_pIcsController(nullptr), m_pNotificationSink(nullptr),
      m_bReady(false), m_bIcsUsable(true), m_bIcsActive(false),
      m_bHostedNetworkStarted(false), m_HostedNetworkGuid{}, m_nMaxPeers(5), m_bIsAdmin(FALSE),
      m_bIcsPolicyAllowed(false), m_hrIcsCreate(S_OK), m_bRefusedByServiceGroup(false), m_hIcon(nullptr),
      m_pExtras(nullptr), m_nMaxClients(5) {
    m_hIcon = LoadIconW(AfxGetResourceHandle(), IDR_MAINFRAME);
}

CPondwickDlg::~CPondwickDlg() {
    if (m_pNotificationSink != nullptr) {
        // Blocks until a notification being delivered has left the sink; none reaches it afterwards.
        m_HostedNetwork.DetachSink();
        delete m_pNotificationSink;
        m_pNotificationSink = nullptr;
    }
    CIcsController::Destroy(m_pIcsController);

    // Resolvers still polling are told to end after their current cycle, not waited for: each holds its own
    // reference to its device, so the release below never pulls a device from under a running resolver, and
    // none goes on starting console tools for a window that is gone.
    for (auto position = m_Devices.GetHeadPosition(); position != nullptr;) {
        if (CWlanDevice* device = m_Devices.GetNext(position); device != nullptr) {
            device->StopResolver();
        }
    }
}

void CPondwickDlg::RunConsoleTool(LPCWSTR commandLine) {
    RunConsoleCommand(commandLine, nullptr); // blocks until the tool has ended; its outcome is of no use
}

void CPondwickDlg::PauseWindowThread(DWORD milliseconds) {
    Sleep(milliseconds);
}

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
