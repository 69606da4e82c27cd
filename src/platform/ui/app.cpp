// The application object's life. Only portable code lives here; the program's start is the toolkit edge's.
#include "platform/ui/app.h"

#include "platform/sharing/call_wait.h"
#include "platform/ui/edge.h"

namespace {
CWinApp* g_app = nullptr; // set by the one application object's constructor
} // namespace

// The control container serves ActiveX controls, which the program's templates do not hold.
void AfxEnableControlContainer() {}

CWinApp::CWinApp(LPCWSTR appName) {
    if (appName != nullptr) {
        m_strAppName = appName;
    }
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::SetRegistryKey(LPCWSTR company) {
    m_strRegistryKey = company != nullptr ? CString(company) : CString();
}

CWinApp* AfxGetApp() {
    return g_app;
}

namespace pondwick::ui::detail {

int RunApplication() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    // Sharing calls run on a thread of their own. While the window thread waits for one, its windows repaint
    // and their timers run, but no input or posted message is handled, so no operation of the window starts
    // again in the middle of the one that waits.
    pondwick::sharing::SetCallWait(&WindowThreadCallWait());
    const int exitCode = app->InitInstance() ? 0 : app->ExitInstance();
    pondwick::sharing::SetCallWait(nullptr);
    return exitCode;
}

} // namespace pondwick::ui::detail
