// The component run time's apartment start and end and object creation, as the system's code calls them.
// Each caller's thread keeps its own count of starts, as the run time documents; the apartment itself is the
// sharing thread's, started once there, and every object made here lives and is called there. Only portable
// code lives here.
#include "platform/sharing/apartment_count.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/com.h"
#include "platform/sharing/platform_com.h"
#include "platform/sharing/sharing_thread.h"

namespace {

// The calling thread's own starts, and the model its first start asked for.
thread_local pondwick::sharing::ApartmentCount t_apartment;

} // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved != nullptr || (coInit != COINIT_MULTITHREADED && coInit != COINIT_APARTMENTTHREADED)) {
        return E_INVALIDARG;
    }
    // Each start holds the sharing thread; the start's own check runs there like every other sharing call.
    if (const HRESULT hr = pondwick::sharing::HoldSharingThread(); FAILED(hr)) {
        return hr;
    }
    const HRESULT hr = pondwick::sharing::RunOnSharingThread(
        [] { return pondwick::sharing::CheckCall(pondwick::sharing::SharingCall::CoInitializeEx); });
    if (hr != S_OK) {
        pondwick::sharing::LetGoSharingThread();
        return hr;
    }
    const HRESULT counted = t_apartment.Enter(coInit);
    if (FAILED(counted)) {
        pondwick::sharing::LetGoSharingThread();
    }
    return counted;
}

void CoUninitialize() {
    if (t_apartment.Leave()) {
        pondwick::sharing::LetGoSharingThread();
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (t_apartment.Depth() == 0) {
        return CO_E_NOTINITIALIZED;
    }
    // The object is made and wrapped on the sharing thread, so that a failed wrapping releases it there.
    return pondwick::sharing::RunOnSharingThread([&] {
        void* made = nullptr;
        const HRESULT created =
            pondwick::sharing::PlatformCoCreateInstance(clsid, outer, context, iid, &made);
        if (FAILED(created)) {
            return created;
        }
        const HRESULT wrapped = pondwick::sharing::WrapForCallers(iid, made, object);
        return FAILED(wrapped) ? wrapped : created;
    });
}

namespace pondwick::sharing {

int ApartmentDepth() {
    return t_apartment.Depth();
}

} // namespace pondwick::sharing
