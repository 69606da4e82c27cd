// The program's start, what the application object does on the system, and the program's own resource
// module. Windows code lives here.
#include "platform/ui/app.h"

#include "platform/ui/edge.h"
#include "platform/ui/win32/system_headers.h"

namespace {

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

BOOL CWinApp::InitInstance() {
    if ((m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) != 0) {
        // Restarted with no arguments, as the program takes none; a failure only costs the restart.
        RegisterApplicationRestart(nullptr, 0);
    }
    return TRUE;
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
    const int exitCode = detail::RunApplication();
    SetResourceModule(nullptr);
    return exitCode;
}

} // namespace pondwick::ui
