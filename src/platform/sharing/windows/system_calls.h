// The system's own calls behind the sharing facility's entry points, reached from a file that sees their
// names unchanged.
#pragma once

#include "platform/sharing/module.h"

namespace pondwick::sharing {

// Whether the facility's own sharing manager and network-connections module answer instead of the system's:
// in the simulated environment, and while the system's Mobile Hotspot hosts the network (the system shares
// for it, and its sharing manager is never asked then).
bool OwnSharingServes();

HRESULT SystemCoInitializeEx(LPVOID reserved, DWORD coInit);
void SystemCoUninitialize();
HRESULT SystemCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
HMODULE SystemLoadLibrary(LPCWSTR fileName);
PondwickProc SystemGetProcAddress(HMODULE module, LPCSTR procName);
BOOL SystemFreeLibrary(HMODULE module);

} // namespace pondwick::sharing
