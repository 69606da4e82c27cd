#include "app/PondwickApp.h"

#include "app/CommonControls.h"
#include "app/PondwickDlg.h"
#include "extras/Extras.h"
#include "platform/net/sockets.h"
#include "res/Resources.h"

namespace {
// Filled by the socket library at start-up; the address resolvers use the library until the window ends.
WSADATA g_WsaData;
} // namespace

CPondwickApp::CPondwickApp() {
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CPondwickApp::InitInstance() {
    // The list view, up-down and link controls need the common control classes.
    const INITCOMMONCONTROLSEX initControls = pondwick::app::CommonControlsRequest();
    InitCommonControlsEx(&initControls);

    CWinApp::InitInstance();

    WSAStartup(MAKEWORD(2, 0), &g_WsaData); // a failure shows only as resolvers that find no names

    AfxEnableControlContainer();

    SetRegistryKey(pondwick::res::kRegistryKey);

    {
        CPondwickDlg dlg;
        pondwick::extras::WindowExtras extras(dlg, {});
        dlg.SetExtras(&extras);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        dlg.SetExtras(nullptr);
        WSACleanup();
        // The window is gone; nothing may reach the dialog object through the application any more.
        m_pMainWnd = nullptr;
    }

    // The dialog has ended and the modal loop with it; end the process without a message loop of our own.
    return FALSE;
}
