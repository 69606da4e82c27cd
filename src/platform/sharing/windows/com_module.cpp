// Apartment starts, object creation and module loading on Windows: the facility's own sharing manager and
// network-connections module, over the active sharing backend, in the simulated environment and while the
// system's Mobile Hotspot hosts the network (the system shares for it: its sharing manager is never asked
// then); the system's own otherwise. Either way each call can be made to fail like the other sharing calls,
// and apartment starts are counted.
#include "platform/machine/windows/choice.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/com.h"
#include "platform/sharing/module.h"
#include "platform/sharing/objects.h"
#include "platform/sharing/platform_com.h"
#include "platform/sharing/windows/system_calls.h"

#include <atomic>
#include <cstring>

namespace {

using pondwick::sharing::CheckCall;
using pondwick::sharing::SharingCall;

thread_local int t_apartmentDepth = 0;

bool Simulated() {
    return pondwick::sharing::OwnSharingServes();
}

// The simulated network-connections module: one static object stands for it, loads counted.
struct SimulatedModule {
    std::atomic<int> loads{0};
};
SimulatedModule g_netshell;

HMODULE SimulatedHandle() {
    return reinterpret_cast<HMODULE>(&g_netshell);
}

// An armed failure is a Win32 error here, as these calls report through the last error.
DWORD AsWin32Error(HRESULT fault) {
    const auto bits = static_cast<std::uint32_t>(fault);
    return (bits & 0xFFFF0000u) == 0x80070000u ? (bits & 0xFFFFu) : bits;
}

bool IsNetshell(LPCWSTR fileName) {
    return CompareStringOrdinal(fileName, -1, TEXT("netshell.dll"), -1, TRUE) == CSTR_EQUAL;
}

} // namespace

// The apartment calls below are the sharing thread's (see apartment.cpp for the callers' side).
HRESULT pondwick::sharing::PlatformCoInitializeEx(LPVOID reserved, DWORD coInit) {
    const HRESULT hr = pondwick::sharing::SystemCoInitializeEx(reserved, coInit);
    if (SUCCEEDED(hr)) {
        ++t_apartmentDepth;
    }
    return hr;
}

void pondwick::sharing::PlatformCoUninitialize() {
    if (t_apartmentDepth > 0) {
        --t_apartmentDepth;
    }
    pondwick::sharing::SystemCoUninitialize();
}

HRESULT pondwick::sharing::PlatformCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context,
                                                    REFIID iid, LPVOID* object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (const HRESULT fault = CheckCall(SharingCall::CoCreateInstance); fault != S_OK) {
        return fault;
    }
    if (!Simulated()) {
        return pondwick::sharing::SystemCoCreateInstance(clsid, outer, context, iid, object);
    }
    if (t_apartmentDepth == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    if (!IsEqualGUID(clsid, CLSID_NetSharingManager) || (context & CLSCTX_ALL) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    return pondwick::sharing::CreateSharingManager(iid, object);
}

HMODULE PondwickLoadLibraryW(LPCWSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (const HRESULT fault = CheckCall(SharingCall::LoadLibraryW); fault != S_OK) {
        SetLastError(AsWin32Error(fault));
        return nullptr;
    }
    if (!Simulated()) {
        return pondwick::sharing::SystemLoadLibrary(fileName);
    }
    if (!IsNetshell(fileName)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++g_netshell.loads;
    return SimulatedHandle();
}

PondwickProc PondwickGetProcAddress(HMODULE module, LPCSTR procName) {
    if (procName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (const HRESULT fault = CheckCall(SharingCall::GetProcAddress); fault != S_OK) {
        SetLastError(AsWin32Error(fault));
        return nullptr;
    }
    if (module != SimulatedHandle()) {
        return pondwick::sharing::SystemGetProcAddress(module, procName);
    }
    if (g_netshell.loads.load() == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (std::strcmp(procName, "NcFreeNetconProperties") == 0) {
        return reinterpret_cast<PondwickProc>(&pondwick::sharing::FreeNetconProperties);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL PondwickFreeLibrary(HMODULE module) {
    if (module != SimulatedHandle()) {
        return pondwick::sharing::SystemFreeLibrary(module);
    }
    int loads = g_netshell.loads.load();
    while (loads > 0 && !g_netshell.loads.compare_exchange_weak(loads, loads - 1)) {
    }
    if (loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace pondwick::sharing {

bool OwnSharingServes() {
    return machine::SimulatedMachineChosen() || machine::MobileHotspotBackend() != nullptr;
}

int LoadedModuleCount() {
    return g_netshell.loads.load();
}

} // namespace pondwick::sharing
