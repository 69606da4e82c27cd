#include "ics/Netshell.h"

#include "platform/os/handle.h"

bool g_bNetshellLoaded = false;
HMODULE g_hNetshell = nullptr;
PFN_NcFreeNetconProperties g_pfnNcFreeNetconProperties = nullptr;

HRESULT LoadNetshell() {
    g_pfnNcFreeNetconProperties = nullptr;
    g_hNetshell = nullptr;
    g_bNetshellLoaded = false;

    // From the system folder only: an elevated program that searched its own folder or the current one first
    // would load any netshell.dll put there.
    g_hNetshell = LoadLibraryExW(TEXT("netshell.dll"), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (g_hNetshell == nullptr) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    g_bNetshellLoaded = true;
    g_pfnNcFreeNetconProperties =
        reinterpret_cast<PFN_NcFreeNetconProperties>(GetProcAddress(g_hNetshell, "NcFreeNetconProperties"));
    if (g_pfnNcFreeNetconProperties == nullptr) {
        // Taken before the unload, which may change the last error.
        const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        UnloadNetshell();
        return hr;
    }
    return S_OK;
}

void UnloadNetshell() {
    if (!g_bNetshellLoaded) {
        return;
    }
    g_pfnNcFreeNetconProperties = nullptr;
    FreeLibrary(g_hNetshell);
    g_hNetshell = nullptr;
    g_bNetshellLoaded = false;
}
