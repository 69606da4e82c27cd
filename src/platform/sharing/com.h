// The component run time as the sharing code uses it: the base interface, the variant holder, the apartment
// start-up and end, and object creation. Only portable code lives here.
#pragma once

#include "platform/win/errors.h"
#include "platform/win/guid.h"

#ifdef _WIN32
#include <objbase.h>
#include <oleauto.h>

// Objects are made through the platform layer, which makes the simulated machine's sharing manager in the
// simulated environment and asks the platform otherwise. Apartment starts go through it too, so that they
// are counted (and can be made to fail) as on the simulated platform. The apartment itself is the sharing
// thread's (sharing_thread.h): objects live there, and every call on them runs there while the caller waits.
HRESULT PondwickCoInitializeEx(LPVOID reserved, DWORD coInit);
void PondwickCoUninitialize();
HRESULT PondwickCoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
#define CoInitializeEx PondwickCoInitializeEx
#define CoUninitialize PondwickCoUninitialize
#define CoCreateInstance PondwickCoCreateInstance

namespace pondwick::sharing {

// For tests: starts not yet undone on the calling thread.
int ApartmentDepth();

} // namespace pondwick::sharing
#else
using VARIANT_BOOL = short;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = 0x17;

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The base of every interface: reference counting and the question for another interface of one object.
// A successful QueryInterface hands out a reference that the caller releases.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects die through Release, never through delete on an interface pointer.
    virtual ~IUnknown() = default;
};

// The variant holder, reduced to the kinds the enumeration hands out.
using VARTYPE = WORD;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_UNKNOWN = 13;

struct VARIANT {
    VARTYPE vt;
    IUnknown* punkVal; // holds one reference while vt is VT_UNKNOWN or VT_DISPATCH
};

void VariantInit(VARIANT* variant);
// Releases the object the variant holds, then empties it.
HRESULT VariantClear(VARIANT* variant);

// Apartment start-up, counted per thread: the first start on a thread gives S_OK, each repeated one S_FALSE
// (RPC_E_CHANGED_MODE when it asks for another model); each CoUninitialize undoes one start.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();

// Makes an object of a registered class; the only class is the sharing manager. The calling thread must have
// started its apartment. The object lives on the sharing thread (sharing_thread.h), and every call on it, and
// on every object it hands out, runs there while the caller waits.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

namespace pondwick::sharing {

// For tests: starts not yet undone on the calling thread.
int ApartmentDepth();

} // namespace pondwick::sharing
#endif
