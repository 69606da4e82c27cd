// The application object, the program's start, and the program's own resource module. Windows code lives
// here.
#include "platform/ui/app.h"

#include "platform/ui/win32/system_headers.h"

namespace {
CWinApp* g_app = nullptr; // set by the one application object's constructor

// Modules loaded later, and the modules they need, come from the system folder only: the default search
// looks in the program's folder and the current one first, where anybody could put a library of a system
// name for an elevated program to load. The call is missing on a Windows 7 without the update that brought
// it, so it is bound at run time; that system keeps its default search.
void LoadLibrariesFromTheSystemFolderOnly() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return;
    }
    const auto set = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set != nullptr) {
        set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}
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

BOOL CWinApp::InitInstance() {
    if ((m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) != 0) {
        // Restarted with no arguments, as the program takes none; a failure only costs the restart.
        RegisterApplicationRestart(nullptr, 0);
    }
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::SetRegistryKey(LPCWSTR company) {
    m_strRegistryKey = company != nullptr ? company : L"";
}

CWinApp* AfxGetApp() {
    return g_app;
}

HINSTANCE AfxGetResourceHandle() {
    return GetModuleHandleW(nullptr);
}

bool AfxLoadString(UINT id, CString& text) {
    text.clear();
    // With a zero length the call hands out a pointer to the resource's own text, which is not terminated.
    const WCHAR* resource = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&resource), 0);
    if (length > 0 && resource != nullptr) {
        text.assign(resource, static_cast<std::size_t>(length));
        return true;
    }
    // Programs without a string table (tests) read the resource module's.
    if (const pondwick::ui::ResourceModule* module = pondwick::ui::GetResourceModule(); module != nullptr) {
        for (const pondwick::ui::StringResource& entry : module->strings) {
            if (entry.id == id) {
                text = entry.text;
                return true;
            }
        }
    }
    return false;
}

namespace pondwick::ui {

int AfxWinMain(int, char**, const ResourceModule& resources) {
    LoadLibrariesFromTheSystemFolderOnly();
    SetResourceModule(&resources);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    int exitCode = 0;
    if (!app->InitInstance()) {
        exitCode = app->ExitInstance();
    }
    SetResourceModule(nullptr);
    return exitCode;
}

} // namespace pondwick::ui
