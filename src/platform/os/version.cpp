// The reported OS version. Only portable code lives here.
#include "platform/os/version.h"

#include "platform/machine/machine.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <cstring>

// Only a record whose size field equals the 276-byte structure is accepted; a null pointer or any
// other size fails with ERROR_INVALID_PARAMETER.
BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Everything after the size field is cleared, so the build number and service-pack text come
    // back as zeros.
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, sizeof(OSVERSIONINFOW) - sizeof(DWORD));
    const pondwick::machine::OsVersion version = pondwick::machine::CurrentMachine().Version();
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwPlatformId = 2;
    return TRUE;
}
