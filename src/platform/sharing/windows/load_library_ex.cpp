// Loading a module with a restricted search on Windows: the facility's own network-connections module where
// its own objects serve (as by PondwickLoadLibraryW), the system's own call otherwise.
#include "platform/sharing/backend.h"
#include "platform/sharing/module.h"
#include "platform/sharing/windows/system_calls.h"

#include <atomic>

// Below, the system's own call.
#undef LoadLibraryExW

namespace {

std::atomic<DWORD> g_lastLoadFlags{0};

} // namespace

HMODULE PondwickLoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
    HMODULE module = nullptr;
    if (pondwick::sharing::OwnSharingServes()) {
        // The facility's module lives in no folder; the fault armed for loads applies as to every load.
        module = PondwickLoadLibraryW(fileName);
    } else if (const HRESULT fault =
                   pondwick::sharing::CheckCall(pondwick::sharing::SharingCall::LoadLibraryW);
               fault != S_OK) {
        const auto bits = static_cast<std::uint32_t>(fault);
        SetLastError((bits & 0xFFFF0000u) == 0x80070000u ? (bits & 0xFFFFu) : bits);
        return nullptr;
    } else {
        module = LoadLibraryExW(fileName, file, flags);
    }
    if (module != nullptr) {
        g_lastLoadFlags = flags;
    }
    return module;
}

namespace pondwick::sharing {

DWORD LastLoadFlags() {
    return g_lastLoadFlags.load();
}

} // namespace pondwick::sharing
