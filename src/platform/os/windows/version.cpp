// The reported OS version on Windows: the chosen machine's.
#include "platform/os/version.h"

#include "platform/machine/windows/windows_machine.h"

#include <cstring>

BOOL PondwickGetVersionExW(OSVERSIONINFOW* info) {
    // This is the same size check as the portable version: only a record sized exactly as
    // OSVERSIONINFOW is filled.
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Everything but the size field is cleared, and the platform id is set, before the machine's
    // query fills the rest and gives the result.
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, sizeof(OSVERSIONINFOW) - sizeof(DWORD));
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return pondwick::machine::CurrentWindowsMachine().QueryVersion(info);
}
