// The reported OS version. Only portable code lives here.
#include "platform/os/version.h"

#include "platform/os/environment.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"
#include "sim/common/SimMachine.h"

#include <cstring>

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, sizeof(OSVERSIONINFOW) - sizeof(DWORD));
    // The program runs on this system as it would on the newest one it knows: 10.0.
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    if (pondwick::os::CurrentEnvironment() == pondwick::os::Environment::Simulated) {
        const pondwick::sim::MachineSettings machine = pondwick::sim::LoadMachineSettings();
        info->dwMajorVersion = static_cast<DWORD>(machine.majorVersion);
        info->dwMinorVersion = static_cast<DWORD>(machine.minorVersion);
    }
    info->dwPlatformId = 2;
    return TRUE;
}
