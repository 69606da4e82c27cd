// The system's own calls behind the sharing facility's entry points. This file includes only the system's
// headers, so the names below are the system's.
#include "platform/win/types.h"

#include <objbase.h>

namespace pondwick::sharing {

using PondwickProc = void (*)();

HRESULT SystemCoInitializeEx(LPVOID reserved, DWORD coInit) {
    return CoInitializeEx(reserved, coInit);
}

void SystemCoUninitialize() {
    CoUninitialize();
}

HRESULT SystemCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
    return CoCreateInstance(clsid, outer, context, iid, object);
}

HMODULE SystemLoadLibrary(LPCWSTR fileName) {
    return LoadLibraryW(fileName);
}

PondwickProc SystemGetProcAddress(HMODULE module, LPCSTR procName) {
    return reinterpret_cast<PondwickProc>(GetProcAddress(module, procName));
}

BOOL SystemFreeLibrary(HMODULE module) {
    return FreeLibrary(module);
}

} // namespace pondwick::sharing
