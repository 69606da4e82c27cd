// The operating system version the program sees. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#ifdef _WIN32
// The platform's GetVersionExW reports the newest version the program's manifest names, not the system it
// runs on. This one asks the kernel, or the simulated machine in the simulated environment.
BOOL PondwickGetVersionExW(OSVERSIONINFOW* info);
#define GetVersionExW PondwickGetVersionExW
#else
struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

// Fills the record when its size field is 276; FALSE with ERROR_INVALID_PARAMETER otherwise. The version is
// the current machine's: the simulated one reports what it is configured with (10.0 unless told otherwise),
// the computer's own 10.0.
BOOL GetVersionExW(OSVERSIONINFOW* info);
#endif
