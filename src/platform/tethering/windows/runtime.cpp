/*
 * Loads combase.dll once, binds the seven run-time functions the tethering code calls, and builds
 * strings and activation on top of them. When the library or any export is missing, BoundRuntime
 * returns null to every caller. HString::Set then fails with E_NOTIMPL, and so does each
 * activation, since each one first makes its class name with Set.
 */
#include "platform/tethering/windows/runtime.h"

#include <mutex>

namespace pondwick::tethering {

namespace {

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
    // GetProcAddress gives a generic function pointer; going through void (*)() turns it into the
    // exact type of the field.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return function != nullptr;
}

} // namespace

const Runtime* BoundRuntime() {
    static std::once_flag once;
    static Runtime runtime{};
    static bool bound = false;
    // call_once loads and binds once even when threads race, and every later caller sees the
    // finished table.
    std::call_once(once, [] {
        // From the system folder only: an elevated program must not pick up a copy planted beside it. Never
        // freed: the objects it made may outlive any owner here.
        const HMODULE module = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            return;
        }
        // && stops at the first missing export and bound stays false, so a partly filled table is
        // never handed out.
        bound = Bind(module, "RoInitialize", runtime.RoInitialize) &&
                Bind(module, "RoUninitialize", runtime.RoUninitialize) &&
                Bind(module, "RoGetActivationFactory", runtime.RoGetActivationFactory) &&
                Bind(module, "RoActivateInstance", runtime.RoActivateInstance) &&
                Bind(module, "WindowsCreateString", runtime.WindowsCreateString) &&
                Bind(module, "WindowsDeleteString", runtime.WindowsDeleteString) &&
                Bind(module, "WindowsGetStringRawBuffer", runtime.WindowsGetStringRawBuffer);
    });
    return bound ? &runtime : nullptr;
}

HString::~HString() {
    if (m_string != nullptr) {
        BoundRuntime()->WindowsDeleteString(m_string);
    }
}

HRESULT HString::Set(const std::wstring& text) {
    const Runtime* runtime = BoundRuntime();
    if (runtime == nullptr) {
        return E_NOTIMPL;
    }
    HSTRING made = nullptr;
    // An empty text passes a null buffer with length 0, so no pointer into the empty wstring is
    // given to the system.
    const HRESULT result = runtime->WindowsCreateString(text.empty() ? nullptr : text.c_str(),
                                                        static_cast<UINT32>(text.size()), &made);
    if (FAILED(result)) {
        return result;
    }
    // The old string is freed only after the new one exists, so a failed Set keeps the earlier
    // value.
    if (m_string != nullptr) {
        runtime->WindowsDeleteString(m_string);
    }
    m_string = made;
    return S_OK;
}

HSTRING* HString::Put() {
    if (m_string != nullptr) {
        BoundRuntime()->WindowsDeleteString(m_string);
        m_string = nullptr;
    }
    return &m_string;
}

std::wstring HString::Text() const {
    if (m_string == nullptr) {
        return {};
    }
    UINT32 length = 0;
    const WCHAR* buffer = BoundRuntime()->WindowsGetStringRawBuffer(m_string, &length);
    // The length the system reports is used, not a terminator, so the copy holds exactly the
    // string's characters.
    return buffer == nullptr ? std::wstring() : std::wstring(buffer, length);
}

namespace {

class CombaseActivation final : public ActivationSource {
public:
    HRESULT GetFactory(const wchar_t* className, REFIID iid, void** factory) override {
        HString name;
        const HRESULT made = name.Set(className);
        if (FAILED(made)) {
            return made;
        }
        // Set succeeds only when BoundRuntime is not null, so the pointer is valid here; the
        // temporary name is freed on return.
        return BoundRuntime()->RoGetActivationFactory(name.Get(), iid, factory);
    }
    HRESULT Activate(const wchar_t* className, IInspectable** instance) override {
        HString name;
        const HRESULT made = name.Set(className);
        if (FAILED(made)) {
            return made;
        }
        return BoundRuntime()->RoActivateInstance(name.Get(), instance);
    }
};

} // namespace

ActivationSource& SystemActivation() {
    // One instance with no state for the whole program, made on first use.
    static CombaseActivation activation;
    return activation;
}

} // namespace pondwick::tethering
