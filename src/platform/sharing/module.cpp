// The modules that can be loaded at run time and their exports. Only portable code lives here.
#include "platform/sharing/module.h"

#include "platform/os/handle.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/objects.h"

#include <atomic>
#include <cstring>
#include <string_view>

// A handle from the functions below points at one of these records; `loads` counts successful
// loads not yet undone by FreeLibrary, and a handle is usable only while it is above zero.
struct HINSTANCE__ {
    WStringView fileName; // lower case
    std::atomic<int> loads{0};
};

namespace {

struct Export {
    const char* name;
    FARPROC function;
};

// The only module that LoadLibraryW can find; every successful load returns this record's address,
// so every handle to it is the same pointer.
HINSTANCE__ g_netshell{TEXT("netshell.dll")};
std::atomic<DWORD> g_lastLoadFlags{0};

// GetProcAddress searches this table by exact, case-sensitive name through strcmp, so
// "ncfreenetconproperties" is not found.
const Export kNetshellExports[] = {
    {"NcFreeNetconProperties", reinterpret_cast<FARPROC>(&pondwick::sharing::FreeNetconProperties)},
};

// Folds only ASCII capitals in `name`, so `lowerCase` must already be lower case. For
// "NetShell.DLL" against "netshell.dll" every character matches after folding; "netshell.dl" stops
// early and fails the final length check, and "netshell.dllx" fails at index 12, which is past the
// expected length.
bool SameFileName(LPCWSTR name, WStringView lowerCase) {
    std::size_t i = 0;
    for (; name[i] != 0; ++i) {
        WCHAR c = name[i];
        if (c >= TEXT('A') && c <= TEXT('Z')) {
            c = static_cast<WCHAR>(c - TEXT('A') + TEXT('a'));
        }
        if (i >= lowerCase.size() || c != lowerCase[i]) {
            return false;
        }
    }
    return i == lowerCase.size();
}

// An armed failure is a Win32 error here, as these calls report through the last error; one given as a
// result code of the Win32 kind is brought back to its error.
DWORD AsWin32Error(HRESULT fault) {
    const auto bits = static_cast<std::uint32_t>(fault);
    // For example, 0x80070002 becomes 2, while 0x80004005 has another upper half and is passed
    // through unchanged.
    if ((bits & 0xFFFF0000u) == 0x80070000u) {
        return bits & 0xFFFFu;
    }
    return bits;
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR fileName) {
    // A null name fails before the fault check, and a failed fault check leaves the load count
    // unchanged.
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (const HRESULT fault = pondwick::sharing::CheckCall(pondwick::sharing::SharingCall::LoadLibraryW);
        fault != S_OK) {
        SetLastError(AsWin32Error(fault));
        return nullptr;
    }
    if (!SameFileName(fileName, g_netshell.fileName)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Each success must be matched by exactly one FreeLibrary.
    ++g_netshell.loads;
    return &g_netshell;
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
    // Only 0 and LOAD_LIBRARY_SEARCH_SYSTEM32 pass, so 0x800 is accepted and 0x900 is rejected
    // before any load is tried.
    if (file != nullptr || (flags & ~LOAD_LIBRARY_SEARCH_SYSTEM32) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMODULE module = LoadLibraryW(fileName);
    if (module != nullptr) {
        g_lastLoadFlags = flags;
    }
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    // The handle is checked first, so a handle that has already been freed gets
    // ERROR_INVALID_HANDLE even when the name is also null.
    if (module != &g_netshell || g_netshell.loads.load() == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (procName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (const HRESULT fault = pondwick::sharing::CheckCall(pondwick::sharing::SharingCall::GetProcAddress);
        fault != S_OK) {
        SetLastError(AsWin32Error(fault));
        return nullptr;
    }
    for (const Export& entry : kNetshellExports) {
        if (std::strcmp(entry.name, procName) == 0) {
            return entry.function;
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    if (module != &g_netshell) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The loop decrements only while the count is positive, so concurrent frees can never take it
    // below zero. A failed compare_exchange_weak, spurious or real, reloads `loads` and tries
    // again.
    int loads = g_netshell.loads.load();
    while (loads > 0 && !g_netshell.loads.compare_exchange_weak(loads, loads - 1)) {
    }
    // A count of zero means the record is not loaded, and it is left untouched.
    if (loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace pondwick::sharing {

// There is only one module, so its own count is the total.
int LoadedModuleCount() {
    return g_netshell.loads.load();
}

DWORD LastLoadFlags() {
    return g_lastLoadFlags.load();
}

} // namespace pondwick::sharing
