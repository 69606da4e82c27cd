// The apartment start and end and the object creation of the platform (or of the simulated one), as the
// sharing thread calls them. The component run time's entry points the system's code calls are in
// apartment.cpp; they hand their work to these on the sharing thread. Only portable code lives here.
#pragma once

#include "platform/sharing/com.h"

namespace pondwick::sharing {

// Starts the calling thread's apartment, unchecked and uncounted by the fault injection.
HRESULT PlatformCoInitializeEx(LPVOID reserved, DWORD coInit);
void PlatformCoUninitialize();
// Makes the object, after its fault check; the calling thread must have started its apartment.
HRESULT PlatformCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

// Wraps an object of the sharing facility, asked for as `iid` on the sharing thread, in one whose every call
// runs on the sharing thread; takes over the reference `real` (the `iid` interface of the object) holds. Call
// it on the sharing thread. On failure, releases `real` on the sharing thread and returns E_OUTOFMEMORY or
// E_NOINTERFACE.
HRESULT WrapForCallers(REFIID iid, void* real, void** object);

} // namespace pondwick::sharing
