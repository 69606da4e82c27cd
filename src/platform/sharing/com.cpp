// The component run time's apartment counting, variants and object creation. Only portable code lives here.
#include "platform/sharing/com.h"

#include "platform/sharing/apartment_count.h"
#include "platform/sharing/backend.h"
#include "platform/sharing/objects.h"
#include "platform/sharing/platform_com.h"

namespace {

// The apartment of the thread that calls the platform: the sharing thread. Nothing here is shared between
// threads.
thread_local pondwick::sharing::ApartmentCount t_apartment;

} // namespace

void VariantInit(VARIANT* variant) {
    variant->vt = VT_EMPTY;
    variant->punkVal = nullptr;
}

HRESULT VariantClear(VARIANT* variant) {
    if (variant == nullptr) {
        return E_INVALIDARG;
    }
    if ((variant->vt == VT_UNKNOWN || variant->vt == VT_DISPATCH) && variant->punkVal != nullptr) {
        variant->punkVal->Release();
    }
    VariantInit(variant);
    return S_OK;
}

namespace pondwick::sharing {

HRESULT PlatformCoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved != nullptr || (coInit != COINIT_MULTITHREADED && coInit != COINIT_APARTMENTTHREADED)) {
        return E_INVALIDARG;
    }
    return t_apartment.Enter(coInit);
}

void PlatformCoUninitialize() {
    t_apartment.Leave();
}

HRESULT PlatformCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (const HRESULT fault = CheckCall(SharingCall::CoCreateInstance); fault != S_OK) {
        return fault;
    }
    if (t_apartment.Depth() == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    if (clsid != CLSID_NetSharingManager || (context & CLSCTX_ALL) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    return CreateSharingManager(iid, object);
}

} // namespace pondwick::sharing
