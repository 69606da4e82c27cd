// The system's run time for its newer objects (combase.dll), bound when first used: a system without it, or
// without one of the calls, has no Mobile Hotspot for this program rather than a program that cannot start.
// Objects come through an activation source, which tests replace with their own. Only Windows code lives
// here.
#pragma once

#include <hstring.h>
#include <inspectable.h>
#include <string>
#include <windows.h>

namespace pondwick::tethering {

struct Runtime {
    HRESULT(WINAPI* RoInitialize)(int type);
    void(WINAPI* RoUninitialize)();
    HRESULT(WINAPI* RoGetActivationFactory)(HSTRING className, REFIID iid, void** factory);
    HRESULT(WINAPI* RoActivateInstance)(HSTRING className, IInspectable** instance);
    HRESULT(WINAPI* WindowsCreateString)(const WCHAR* text, UINT32 length, HSTRING* string);
    HRESULT(WINAPI* WindowsDeleteString)(HSTRING string);
    const WCHAR*(WINAPI* WindowsGetStringRawBuffer)(HSTRING string, UINT32* length);
};

// Null when combase.dll or any of the calls above is missing. Bound once.
const Runtime* BoundRuntime();

// A string of the run time, deleted when the holder goes. Empty (null) is the empty string.
class HString {
public:
    HString() = default;
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    ~HString();

    // E_NOTIMPL when the run time is missing.
    HRESULT Set(const std::wstring& text);
    HSTRING Get() const { return m_string; }
    HSTRING* Put();
    std::wstring Text() const;

private:
    HSTRING m_string = nullptr;
};

// Where the objects come from: the system's run time, or a test's objects in its place.
class ActivationSource {
public:
    virtual HRESULT GetFactory(const wchar_t* className, REFIID iid, void** factory) = 0;
    virtual HRESULT Activate(const wchar_t* className, IInspectable** instance) = 0;

protected:
    ~ActivationSource() = default;
};

// The system's run time; every call gives E_NOTIMPL when it is missing.
ActivationSource& SystemActivation();

} // namespace pondwick::tethering
