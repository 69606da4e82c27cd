// The sharing manager's objects over the active backend: manager, collection, enumerator, connection and
// sharing configuration. Only portable code lives here.
#include "platform/sharing/objects.h"

#include "platform/sharing/backend.h"
#include "platform/sharing/object_bases.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace pondwick::sharing {

namespace {

// Counts properties blocks handed out by GetProperties and not yet passed to FreeNetconProperties.
// It goes up before the strings are copied, so a block that fails halfway is still brought back
// down by FreeNetconProperties.
std::atomic<int> g_liveBlocks{0};

// Reference counting shared by every object here; each object is counted while it lives, so tests can
// tell that every reference was released.
template <class Interface>
class RefCounted : public Interface {
public:
    RefCounted() { CountObject(1); }
    ~RefCounted() override { CountObject(-1); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // The count starts at 1, so the creator owns the first reference; AddRef and Release return
    // the count after their change.
    ULONG AddRef() override { return m_refs.fetch_add(1) + 1; }
    ULONG Release() override {
        const ULONG left = m_refs.fetch_sub(1) - 1;
        // The last Release destroys the object, and this is not touched afterwards.
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    // Answers IID_IUnknown and the object's own interface; the call can be made to fail like any other.
    HRESULT AnswerQuery(REFIID iid, REFIID own, const GUID* connection, void** object) {
        // *object is cleared before anything can fail, so every failure returns null alongside its
        // code.
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // The fault check runs before the interface check, so an injected failure wins even for an
        // unknown IID. `connection` is null for objects that are not tied to one connection.
        if (const HRESULT fault = CheckCall(SharingCall::QueryInterface, connection); fault != S_OK) {
            return fault;
        }
        if (iid != IID_IUnknown && iid != own) {
            return E_NOINTERFACE;
        }
        // The reference handed out is a new one; the caller still holds its own.
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// The string is allocated with malloc, terminator included, because FreeNetconProperties releases
// it with free. It returns null when out of memory.
LPWSTR CopyToBlockString(const WString& text) {
    auto* copy = static_cast<LPWSTR>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    }
    return copy;
}

// Holds only the connection's GUID, so every GetProperties call reads the backend afresh and
// nothing is cached.
class Connection final : public RefCounted<ConnectionBase> {
public:
    explicit Connection(REFGUID guid) : m_guid(guid) {}

    const GUID& Guid() const { return m_guid; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return AnswerQuery(iid, IID_INetConnection, &m_guid, object);
    }

    HRESULT GetProperties(NETCON_PROPERTIES** properties) override {
        if (properties == nullptr) {
            return E_POINTER;
        }
        *properties = nullptr;
        // *properties is already null here, so every failure below leaves the caller with nothing
        // to free.
        if (const HRESULT fault = CheckCall(SharingCall::GetProperties, &m_guid); fault != S_OK) {
            return fault;
        }
        ConnectionRecord record;
        if (const HRESULT hr = ActiveSharingBackend().ReadConnection(m_guid, &record); FAILED(hr)) {
            return hr;
        }
        // calloc zeroes the block, so both string pointers start null and FreeNetconProperties can
        // run on a block whose second copy failed.
        auto* block = static_cast<NETCON_PROPERTIES*>(std::calloc(1, sizeof(NETCON_PROPERTIES)));
        if (block == nullptr) {
            return E_OUTOFMEMORY;
        }
        ++g_liveBlocks;
        block->guidId = record.guid;
        block->Status = record.status;
        block->MediaType = record.mediaType;
        block->dwCharacter = record.characteristics;
        block->clsidThisObject = record.clsidThisObject;
        block->clsidUiObject = record.clsidUiObject;
        block->pszwName = CopyToBlockString(record.name);
        block->pszwDeviceName = CopyToBlockString(record.deviceName);
        // Either copy failing frees the whole block through the same path callers use, which keeps
        // g_liveBlocks balanced.
        if (block->pszwName == nullptr || block->pszwDeviceName == nullptr) {
            FreeNetconProperties(block);
            return E_OUTOFMEMORY;
        }
        *properties = block;
        return S_OK;
    }

private:
    const GUID m_guid;
};

// Like Connection, it keeps only the GUID, so each read reflects the backend's current state and
// each change goes straight to it.
class Configuration final : public RefCounted<ConfigurationBase> {
public:
    explicit Configuration(REFGUID guid) : m_guid(guid) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return AnswerQuery(iid, IID_INetSharingConfiguration, &m_guid, object);
    }

    HRESULT get_SharingEnabled(VARIANT_BOOL* enabled) override {
        if (enabled == nullptr) {
            return E_POINTER;
        }
        ConnectionRecord record;
        const HRESULT hr = Read(SharingCall::get_SharingEnabled, &record);
        if (SUCCEEDED(hr)) {
            *enabled = record.sharing != SharingSide::Off ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return hr;
    }

    HRESULT get_SharingConnectionType(SHARINGCONNECTIONTYPE* type) override {
        if (type == nullptr) {
            return E_POINTER;
        }
        ConnectionRecord record;
        if (const HRESULT hr = Read(SharingCall::get_SharingConnectionType, &record); FAILED(hr)) {
            return hr;
        }
        // A connection that shares nothing has no side to tell.
        if (record.sharing == SharingSide::Off) {
            return E_UNEXPECTED;
        }
        *type = record.sharing == SharingSide::Public ? ICSSHARINGTYPE_PUBLIC : ICSSHARINGTYPE_PRIVATE;
        return S_OK;
    }

    HRESULT DisableSharing() override {
        if (const HRESULT fault = CheckCall(SharingCall::DisableSharing, &m_guid); fault != S_OK) {
            return fault;
        }
        return ActiveSharingBackend().SetSharing(m_guid, SharingSide::Off);
    }

    HRESULT EnableSharing(SHARINGCONNECTIONTYPE type) override {
        if (const HRESULT fault = CheckCall(SharingCall::EnableSharing, &m_guid); fault != S_OK) {
            return fault;
        }
        // The fault check comes before the argument check, so an injected fault is reported even
        // for a bad type such as 2.
        if (type != ICSSHARINGTYPE_PUBLIC && type != ICSSHARINGTYPE_PRIVATE) {
            return E_INVALIDARG;
        }
        return ActiveSharingBackend().SetSharing(
            m_guid, type == ICSSHARINGTYPE_PUBLIC ? SharingSide::Public : SharingSide::Private);
    }

private:
    // Shared by both getters so that each one fault-checks under its own call before reading.
    HRESULT Read(SharingCall call, ConnectionRecord* record) {
        if (const HRESULT fault = CheckCall(call, &m_guid); fault != S_OK) {
            return fault;
        }
        return ActiveSharingBackend().ReadConnection(m_guid, record);
    }

    const GUID m_guid;
};

class Enumerator final : public RefCounted<EnumeratorBase> {
public:
    explicit Enumerator(std::vector<GUID> connections) : m_connections(std::move(connections)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return AnswerQuery(iid, IID_IEnumNetSharingEveryConnection, nullptr, object);
    }

    // A null `fetched` is allowed only when at most one item is asked for, as that count is then
    // implied by the result code.
    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (items == nullptr || (count > 1 && fetched == nullptr)) {
            return E_POINTER;
        }
        if (fetched != nullptr) {
            *fetched = 0;
        }
        if (const HRESULT fault = CheckCall(SharingCall::Next); fault != S_OK) {
            return fault;
        }
        ULONG given = 0;
        // Each call makes new Connection objects with one reference each, owned by the caller
        // through the VARIANTs. Two passes therefore give distinct objects for the same GUID.
        for (; given < count && m_next < m_connections.size(); ++given, ++m_next) {
            auto* connection = new (std::nothrow) Connection(m_connections[m_next]);
            if (connection == nullptr) {
                // Items made so far in this call are released, so the caller receives no
                // references on failure.
                for (ULONG i = 0; i < given; ++i) {
                    VariantClear(&items[i]);
                }
                return E_OUTOFMEMORY;
            }
            items[given].vt = VT_UNKNOWN;
            items[given].punkVal = connection;
        }
        if (fetched != nullptr) {
            *fetched = given;
        }
        // For example, with three GUIDs left and count 5, three are given and S_FALSE is returned.
        // A count of 0 gives S_OK with nothing written.
        return given == count ? S_OK : S_FALSE;
    }

    HRESULT Reset() override {
        if (const HRESULT fault = CheckCall(SharingCall::Reset); fault != S_OK) {
            return fault;
        }
        // The machine may have changed since the last pass; a new pass sees it as it is now.
        std::vector<GUID> connections;
        if (const HRESULT hr = ActiveSharingBackend().ListConnections(EnumerationPass::Later, &connections);
            FAILED(hr)) {
            return hr;
        }
        // The list is replaced only after a successful read, so a failed Reset leaves the old pass
        // and position intact.
        m_connections = std::move(connections);
        m_next = 0;
        return S_OK;
    }

private:
    std::vector<GUID> m_connections; // used by one caller at a time, as the interface's users are
    std::size_t m_next = 0;
};

class Collection final : public RefCounted<CollectionBase> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return AnswerQuery(iid, IID_INetSharingEveryConnectionCollection, nullptr, object);
    }

    HRESULT get__NewEnum(IUnknown** enumerator) override {
        if (enumerator == nullptr) {
            return E_POINTER;
        }
        *enumerator = nullptr;
        if (const HRESULT fault = CheckCall(SharingCall::get__NewEnum); fault != S_OK) {
            return fault;
        }
        std::vector<GUID> connections;
        // The list is a snapshot taken when the enumerator is made; later changes to the machine
        // are seen only after Reset.
        if (const HRESULT hr = ActiveSharingBackend().ListConnections(EnumerationPass::First, &connections);
            FAILED(hr)) {
            return hr;
        }
        auto* made = new (std::nothrow) Enumerator(std::move(connections));
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        *enumerator = made;
        return S_OK;
    }
};

class Manager final : public RefCounted<ManagerBase> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return AnswerQuery(iid, IID_INetSharingManager, nullptr, object);
    }

    HRESULT get_SharingInstalled(VARIANT_BOOL* installed) override {
        if (installed == nullptr) {
            return E_POINTER;
        }
        if (const HRESULT fault = CheckCall(SharingCall::get_SharingInstalled); fault != S_OK) {
            return fault;
        }
        bool isInstalled = false;
        if (const HRESULT hr = ActiveSharingBackend().QueryInstalled(&isInstalled); FAILED(hr)) {
            return hr;
        }
        *installed = isInstalled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT get_EnumEveryConnection(INetSharingEveryConnectionCollection** connections) override {
        if (connections == nullptr) {
            return E_POINTER;
        }
        *connections = nullptr;
        if (const HRESULT fault = CheckCall(SharingCall::get_EnumEveryConnection); fault != S_OK) {
            return fault;
        }
        // Returned with its initial reference, which the caller owns.
        auto* made = new (std::nothrow) Collection();
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        *connections = made;
        return S_OK;
    }

    HRESULT get_INetSharingConfigurationForINetConnection(INetConnection* connection,
                                                          INetSharingConfiguration** configuration) override {
        if (configuration == nullptr) {
            return E_POINTER;
        }
        *configuration = nullptr;
        // Only connections this facility handed out carry an identity it can act on.
        auto* known = dynamic_cast<Connection*>(connection);
        if (known == nullptr) {
            return E_INVALIDARG;
        }
        if (const HRESULT fault =
                CheckCall(SharingCall::get_INetSharingConfigurationForINetConnection, &known->Guid());
            fault != S_OK) {
            return fault;
        }
        auto* made = new (std::nothrow) Configuration(known->Guid());
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        *configuration = made;
        return S_OK;
    }
};

} // namespace

// The caller owns the returned reference; IID_IUnknown and IID_INetSharingManager both yield the
// same manager pointer.
HRESULT CreateSharingManager(REFIID iid, void** object) {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_INetSharingManager) {
        return E_NOINTERFACE;
    }
    auto* manager = new (std::nothrow) Manager();
    if (manager == nullptr) {
        return E_OUTOFMEMORY;
    }
    *object = static_cast<INetSharingManager*>(manager);
    return S_OK;
}

void FreeNetconProperties(NETCON_PROPERTIES* properties) {
    if (properties == nullptr) {
        return;
    }
    // free on the null strings of a partially built block does nothing, so this path serves
    // GetProperties's own cleanup too.
    std::free(properties->pszwName);
    std::free(properties->pszwDeviceName);
    std::free(properties);
    --g_liveBlocks;
}

// Zero means every block handed out has been freed.
int LivePropertiesBlockCount() {
    return g_liveBlocks.load();
}

} // namespace pondwick::sharing
