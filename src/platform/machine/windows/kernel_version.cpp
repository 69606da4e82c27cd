// Asking the running kernel for its version. Only Windows code lives here, and no header of the sharing
// facility: those put the facility's own GetProcAddress, whose calls can be made to fail and are observed as
// sharing calls, in place of the system's.
#include "platform/machine/windows/kernel_version.h"

namespace pondwick::machine {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW* info);

} // namespace

BOOL QueryKernelVersion(OSVERSIONINFOW* info) {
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

} // namespace pondwick::machine
