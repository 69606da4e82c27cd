// The application object and the program's entry into the framework. Only portable code lives here.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/wnd.h"

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

#ifndef _WIN32
// On Windows the record and the call are the system's own.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

// Registers the common control classes; FALSE when the record's size is wrong. On this toolkit every class is
// always there, so nothing else happens.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
#endif
void AfxEnableControlContainer();

// One per process, constructed during static initialisation; the framework runs its InitInstance.
class CWinApp {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // The base registers for restart when m_dwRestartManagerSupportFlags asks for it (nothing to register
    // with on this desktop). TRUE.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Names the registry key of the application's settings. Nothing is stored under it.
    void SetRegistryKey(LPCWSTR company);

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    CString m_strAppName;
    CString m_strRegistryKey;
};

CWinApp* AfxGetApp();

namespace pondwick::ui {

// The program's main: starts the toolkit, runs the application object's InitInstance and returns the exit
// code. Environment (for demonstrations and tests): PONDWICK_SCREENSHOT=FILE.png saves a picture of the main
// window once it shows and then closes it; PONDWICK_SCREENSHOT_DELAY_MS sets the wait (default 1500), or with
// the value "close" the picture is taken when the window is closed, by whoever closes it.
int AfxWinMain(int argc, char** argv, const ResourceModule& resources);

} // namespace pondwick::ui
