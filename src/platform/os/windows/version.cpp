// The reported OS version on Windows: the kernel's own numbers, or the simulated machine's.
#include "platform/os/version.h"

#include "platform/machine/windows/choice.h"
#include "sim/common/SimMachine.h"

#include <cstring>

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW* info);

} // namespace

BOOL PondwickGetVersionExW(OSVERSIONINFOW* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, sizeof(OSVERSIONINFOW) - sizeof(DWORD));
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    if (pondwick::machine::SimulatedMachineChosen()) {
        const pondwick::sim::MachineSettings machine = pondwick::sim::LoadMachineSettings();
        info->dwMajorVersion = static_cast<DWORD>(machine.majorVersion);
        info->dwMinorVersion = static_cast<DWORD>(machine.minorVersion);
        return TRUE;
    }
    // RtlGetVersion answers with the running kernel's version whatever the manifest says; ntdll is in every
    // process, so it is only looked up, never loaded.
    HMODULE ntdll = GetModuleHandleW(TEXT("ntdll.dll"));
    auto rtlGetVersion = ntdll != nullptr ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(
                                                ::GetProcAddress(ntdll, "RtlGetVersion")))
                                          : nullptr;
    if (rtlGetVersion == nullptr || rtlGetVersion(info) != 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
