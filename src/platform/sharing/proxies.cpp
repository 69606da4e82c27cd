// What the callers of the sharing facility hold: stand-ins for the sharing objects whose every call, release
// included, runs on the sharing thread, where the objects live. Only portable code lives here.
#include "platform/sharing/object_bases.h"
#include "platform/sharing/platform_com.h"
#include "platform/sharing/sharing_thread.h"

#include <atomic>
#include <new>

// The system's interfaces have no virtual destructor (objects die through Release); the stand-ins add one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace pondwick::sharing {

namespace {

template <class Interface>
IUnknown* AsUnknown(Interface* object) {
    return static_cast<IUnknown*>(object);
}

void ReleaseOnSharingThread(IUnknown* real) {
    // Without a sharing thread no apartment is left to go back to; the reference is given back here.
    RunOnSharingThread(
        [real] {
            real->Release();
            return S_OK;
        },
        WithoutSharingThread::RunHere);
}

// Reference counting and the question for another interface, shared by every stand-in. Counting is the
// stand-in's own; the object behind it holds one reference, given back on the sharing thread at the end.
template <class Base, class Interface>
class Proxy : public Base {
public:
    explicit Proxy(Interface* real) : m_real(real) {}
    virtual ~Proxy() = default;
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    Interface* Real() const { return m_real; }

    ULONG AddRef() override { return m_refs.fetch_add(1) + 1; }
    ULONG Release() override {
        const ULONG left = m_refs.fetch_sub(1) - 1;
        if (left == 0) {
            ReleaseOnSharingThread(AsUnknown(m_real));
            delete this;
        }
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        return RunOnSharingThread([&] {
            void* answer = nullptr;
            const HRESULT hr = AsUnknown(m_real)->QueryInterface(iid, &answer);
            if (FAILED(hr)) {
                return hr;
            }
            return WrapForCallers(iid, answer, object);
        });
    }

protected:
    Interface* const m_real; // one reference, given back on the sharing thread

private:
    std::atomic<ULONG> m_refs{1};
};

class UnknownProxy final : public Proxy<IUnknown, IUnknown> {
public:
    using Proxy::Proxy;
};

class ConnectionProxy final : public Proxy<ConnectionBase, INetConnection> {
public:
    using Proxy::Proxy;

    HRESULT GetProperties(NETCON_PROPERTIES** properties) override {
        return RunOnSharingThread([&] { return m_real->GetProperties(properties); });
    }
};

class ConfigurationProxy final : public Proxy<ConfigurationBase, INetSharingConfiguration> {
public:
    using Proxy::Proxy;

    HRESULT get_SharingEnabled(VARIANT_BOOL* enabled) override {
        return RunOnSharingThread([&] { return m_real->get_SharingEnabled(enabled); });
    }
    HRESULT get_SharingConnectionType(SHARINGCONNECTIONTYPE* type) override {
        return RunOnSharingThread([&] { return m_real->get_SharingConnectionType(type); });
    }
    HRESULT DisableSharing() override {
        return RunOnSharingThread([&] { return m_real->DisableSharing(); });
    }
    HRESULT EnableSharing(SHARINGCONNECTIONTYPE type) override {
        return RunOnSharingThread([&] { return m_real->EnableSharing(type); });
    }
};

class EnumeratorProxy final : public Proxy<EnumeratorBase, IEnumNetSharingEveryConnection> {
public:
    using Proxy::Proxy;

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        return RunOnSharingThread([&] {
            const HRESULT hr = m_real->Next(count, items, fetched);
            if (FAILED(hr)) {
                return hr;
            }
            const ULONG given = fetched != nullptr ? *fetched : (hr == S_OK ? count : 0);
            // The objects handed out are wrapped too; one that cannot be wrapped fails the whole call, as a
            // failed allocation inside the enumerator would.
            for (ULONG i = 0; i < given && i < count; ++i) {
                if ((items[i].vt != VT_UNKNOWN && items[i].vt != VT_DISPATCH) ||
                    items[i].punkVal == nullptr) {
                    continue;
                }
                void* wrapped = nullptr;
                const HRESULT made = WrapForCallers(IID_IUnknown, items[i].punkVal, &wrapped);
                items[i].vt = VT_UNKNOWN;
                items[i].punkVal = static_cast<IUnknown*>(wrapped);
                if (FAILED(made)) {
                    for (ULONG j = 0; j < given && j < count; ++j) {
                        VariantClear(&items[j]);
                    }
                    if (fetched != nullptr) {
                        *fetched = 0;
                    }
                    return made;
                }
            }
            return hr;
        });
    }
    HRESULT Reset() override {
        return RunOnSharingThread([&] { return m_real->Reset(); });
    }
};

class CollectionProxy final : public Proxy<CollectionBase, INetSharingEveryConnectionCollection> {
public:
    using Proxy::Proxy;

    HRESULT get__NewEnum(IUnknown** enumerator) override {
        if (enumerator == nullptr) {
            return E_POINTER;
        }
        *enumerator = nullptr;
        return RunOnSharingThread([&] {
            IUnknown* answer = nullptr;
            const HRESULT hr = m_real->get__NewEnum(&answer);
            if (FAILED(hr) || answer == nullptr) {
                return hr;
            }
            void* wrapped = nullptr;
            const HRESULT made = WrapForCallers(IID_IUnknown, answer, &wrapped);
            *enumerator = static_cast<IUnknown*>(wrapped);
            return FAILED(made) ? made : hr;
        });
    }
};

class ManagerProxy final : public Proxy<ManagerBase, INetSharingManager> {
public:
    using Proxy::Proxy;

    HRESULT get_SharingInstalled(VARIANT_BOOL* installed) override {
        return RunOnSharingThread([&] { return m_real->get_SharingInstalled(installed); });
    }

    HRESULT get_EnumEveryConnection(INetSharingEveryConnectionCollection** connections) override {
        if (connections == nullptr) {
            return E_POINTER;
        }
        *connections = nullptr;
        return RunOnSharingThread([&] {
            INetSharingEveryConnectionCollection* answer = nullptr;
            const HRESULT hr = m_real->get_EnumEveryConnection(&answer);
            if (FAILED(hr) || answer == nullptr) {
                return hr;
            }
            void* wrapped = nullptr;
            const HRESULT made = WrapForCallers(IID_INetSharingEveryConnectionCollection, answer, &wrapped);
            *connections = static_cast<INetSharingEveryConnectionCollection*>(wrapped);
            return FAILED(made) ? made : hr;
        });
    }

    HRESULT get_INetSharingConfigurationForINetConnection(INetConnection* connection,
                                                          INetSharingConfiguration** configuration) override {
        if (configuration == nullptr) {
            return E_POINTER;
        }
        *configuration = nullptr;
        // The manager knows its own connections, not their stand-ins.
        auto* known = dynamic_cast<ConnectionProxy*>(connection);
        INetConnection* real = known != nullptr ? known->Real() : connection;
        return RunOnSharingThread([&] {
            INetSharingConfiguration* answer = nullptr;
            const HRESULT hr = m_real->get_INetSharingConfigurationForINetConnection(real, &answer);
            if (FAILED(hr) || answer == nullptr) {
                return hr;
            }
            void* wrapped = nullptr;
            const HRESULT made = WrapForCallers(IID_INetSharingConfiguration, answer, &wrapped);
            *configuration = static_cast<INetSharingConfiguration*>(wrapped);
            return FAILED(made) ? made : hr;
        });
    }
};

// Makes the stand-in for `real` and hands out its `Interface`, or gives `real` back.
template <class Stand, class Interface>
HRESULT Make(Interface* real, void** object) {
    auto* made = new (std::nothrow) Stand(real);
    if (made == nullptr) {
        AsUnknown(real)->Release();
        return E_OUTOFMEMORY;
    }
    *object = static_cast<Interface*>(made);
    return S_OK;
}

} // namespace

HRESULT WrapForCallers(REFIID iid, void* real, void** object) {
    *object = nullptr;
    if (real == nullptr) {
        return S_OK;
    }
    if (iid == IID_IUnknown) {
        return Make<UnknownProxy>(static_cast<IUnknown*>(real), object);
    }
    if (iid == IID_INetSharingManager) {
        return Make<ManagerProxy>(static_cast<INetSharingManager*>(real), object);
    }
    if (iid == IID_INetSharingEveryConnectionCollection) {
        return Make<CollectionProxy>(static_cast<INetSharingEveryConnectionCollection*>(real), object);
    }
    if (iid == IID_IEnumNetSharingEveryConnection) {
        return Make<EnumeratorProxy>(static_cast<IEnumNetSharingEveryConnection*>(real), object);
    }
    if (iid == IID_INetConnection) {
        return Make<ConnectionProxy>(static_cast<INetConnection*>(real), object);
    }
    if (iid == IID_INetSharingConfiguration) {
        return Make<ConfigurationProxy>(static_cast<INetSharingConfiguration*>(real), object);
    }
    // An interface the program never asks for has no stand-in; its callers could not use it safely.
    static_cast<IUnknown*>(real)->Release();
    return E_NOINTERFACE;
}

} // namespace pondwick::sharing

#pragma GCC diagnostic pop
