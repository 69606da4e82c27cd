/*
 * Stands in for the Windows Runtime tethering and network-information classes so the hotspot code
 * can run against a SimTetheringState that the tests set and read. SimActivation hands out
 * factories; the tethering factory builds a manager from the internet profile. The manager's
 * start, stop and configure calls change the shared state at once and return operations whose
 * reported status follows the ending the state held when they were made. Every simulated object is
 * built on one reference-counting template that raises liveObjects while the object lives, so a
 * test can see leaks. Strings go through the bound runtime, which must be present before any
 * object is used.
 */
#include "SimTethering.h"

#include "platform/tethering/iids.h"
#include "platform/tethering/windows/hotspot.h"

#include <atomic>
#include <cwchar>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace pondwick::tethering::testing {

namespace {

// Not in the platform's headers: the run time's answers to a call out of turn and to an index out of range.
constexpr HRESULT E_ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000Eu);
constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000Bu);

// Maps each simulated interface type to its IID for QueryInterface; using a type that has no entry
// below fails to compile.
template <typename T>
struct IidOf;
#define SIM_IID(Type, value)                                                                                 \
    template <>                                                                                              \
    struct IidOf<Type> {                                                                                     \
        static const GUID& Get() { return value; }                                                           \
    }
SIM_IID(::IAsyncInfo, iid::AsyncInfo);
SIM_IID(abi::IAsyncAction, iid::AsyncAction);
SIM_IID(abi::IAsyncOperationOfTetheringResult, iid::AsyncOperationOfTetheringResult);
SIM_IID(abi::ITetheringOperationResult, iid::TetheringOperationResult);
SIM_IID(abi::IAccessPointConfiguration, iid::AccessPointConfiguration);
SIM_IID(abi::ITetheringManager, iid::TetheringManager);
SIM_IID(abi::ITetheringClientManager, iid::TetheringClientManager);
SIM_IID(abi::ITetheringClient, iid::TetheringClient);
SIM_IID(abi::IHostName, iid::HostName);
SIM_IID(abi::IVectorViewOf<abi::ITetheringClient>, iid::VectorViewOfTetheringClient);
SIM_IID(abi::IVectorViewOf<abi::IHostName>, iid::VectorViewOfHostName);
SIM_IID(abi::ITetheringManagerStatics2, iid::TetheringManagerStatics2);
SIM_IID(abi::ITetheringManagerStatics4, iid::TetheringManagerStatics4);
SIM_IID(abi::INetworkInformationStatics, iid::NetworkInformationStatics);
SIM_IID(abi::IConnectionProfile, iid::ConnectionProfile);
#undef SIM_IID

// A null output is refused; an empty text goes in as a null buffer of length zero, which the
// runtime accepts as the empty string.
HRESULT MakeString(const std::wstring& text, HSTRING* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    return BoundRuntime()->WindowsCreateString(text.empty() ? nullptr : text.c_str(),
                                               static_cast<UINT32>(text.size()), out);
}

// The length comes from the runtime rather than from a terminator, and a null buffer gives an
// empty text.
std::wstring TextOf(HSTRING string) {
    UINT32 length = 0;
    const WCHAR* buffer = BoundRuntime()->WindowsGetStringRawBuffer(string, &length);
    return buffer == nullptr ? std::wstring() : std::wstring(buffer, length);
}

// Reference counting, the question for another interface, and IInspectable's three, for the interfaces
// listed; the first is the one IUnknown and IInspectable answer with.
template <typename First, typename... Rest>
class Object : public First, public Rest... {
public:
    // The state must outlive every object, since each object keeps a reference to it and lowers
    // liveObjects on destruction.
    explicit Object(SimTetheringState& state) : m_state(state) { ++m_state.liveObjects; }
    virtual ~Object() { --m_state.liveObjects; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // IUnknown and IInspectable both resolve to the first interface, so every such request on
        // one object yields the same pointer.
        if (IsEqualGUID(iid, __uuidof(IUnknown)) || IsEqualGUID(iid, __uuidof(IInspectable)) ||
            IsEqualGUID(iid, IidOf<First>::Get())) {
            *object = static_cast<First*>(this);
        } else {
            (void)((Answer<Rest>(iid, object)) || ...);
        }
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
        // A successful answer adds a reference that the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is read into a local before the object may delete itself, so no member is
        // touched afterwards.
        const ULONG left = --m_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    // Neither the list of interfaces nor the class name is given; callers that ask for them get
    // E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        *level = BaseTrust;
        return S_OK;
    }

protected:
    SimTetheringState& m_state;

private:
    template <typename Interface>
    bool Answer(REFIID iid, void** object) {
        if (!IsEqualGUID(iid, IidOf<Interface>::Get())) {
            return false;
        }
        *object = static_cast<Interface*>(this);
        return true;
    }

    // Starts at 1: the creator holds the first reference, and handing the new object out through
    // an out-parameter passes that reference on without an AddRef.
    std::atomic<ULONG> m_refs{1};
};

// The looks an operation that ends late stays started for.
constexpr int kLateLooks = 3;

// What both kinds of operation share: their status as the state's ending says.
template <typename Operation>
class SimOperation : public Object<Operation, ::IAsyncInfo> {
public:
    // The ending is fixed here, so later changes to the state's ending never affect an operation
    // already made.
    SimOperation(SimTetheringState& state, Ending ending)
        : Object<Operation, ::IAsyncInfo>(state), m_ending(ending) {}

    // Every operation reports the same id.
    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
        *id = 1;
        return S_OK;
    }
    // For a late operation, each status read counts as a look.
    HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
        *status = Current();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* error) override {
        std::lock_guard lock(this->m_state.mutex);
        *error = m_ending == Ending::WithError ? this->m_state.failure : S_OK;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override {
        // A never-ending operation cannot be cancelled; the check itself calls Current, so for a
        // late operation it uses up a look.
        if (m_ending != Ending::Never && Current() == ::Started) {
            m_cancelled = true;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        // Closing an operation that is still Started is refused and counted, and the fixture's
        // TearDown expects that count to be zero; this read also counts a look.
        if (Current() == ::Started) {
            std::lock_guard lock(this->m_state.mutex);
            ++this->m_state.closedBeforeEnd;
            return E_ILLEGAL_METHOD_CALL;
        }
        return S_OK;
    }

protected:
    AsyncStatus Current() {
        // Once recorded, cancellation wins over every ending.
        if (m_cancelled) {
            return ::Canceled;
        }
        switch (m_ending) {
        case Ending::AtOnce:
            return ::Completed;
        case Ending::Late:
            // For example, looks 1, 2 and 3 report Started, and the fourth and every later look
            // report Completed.
            return ++m_looks > kLateLooks ? ::Completed : ::Started;
        case Ending::Never:
            return ::Started;
        case Ending::WithError:
            return ::Error;
        }
        // Reached only for a value outside the enumeration.
        return ::Error;
    }

private:
    const Ending m_ending;
    std::atomic<int> m_looks{0};
    std::atomic<bool> m_cancelled{false};
};

// Completion handlers are not supported, so a caller has to poll get_Status.
class SimAction final : public SimOperation<abi::IAsyncAction> {
public:
    using SimOperation::SimOperation;
    HRESULT STDMETHODCALLTYPE put_Completed(abi::IAsyncActionCompletedHandler*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Completed(abi::IAsyncActionCompletedHandler**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetResults() override {
        // Results are given only once the action is Completed; for a late operation this call
        // counts a look too.
        return Current() == ::Completed ? S_OK : E_ILLEGAL_METHOD_CALL;
    }
};

// Carries the status and message that were fixed when it was made.
class SimResult final : public Object<abi::ITetheringOperationResult> {
public:
    SimResult(SimTetheringState& state, abi::TetheringOperationStatus status, std::wstring message)
        : Object(state), m_status(status), m_message(std::move(message)) {}
    HRESULT STDMETHODCALLTYPE get_Status(abi::TetheringOperationStatus* status) override {
        *status = m_status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AdditionalErrorMessage(HSTRING* message) override {
        return MakeString(m_message, message);
    }

private:
    const abi::TetheringOperationStatus m_status;
    const std::wstring m_message;
};

class SimTetheringOperation final : public SimOperation<abi::IAsyncOperationOfTetheringResult> {
public:
    SimTetheringOperation(SimTetheringState& state, Ending ending, abi::TetheringOperationStatus status)
        : SimOperation(state, ending), m_status(status) {}
    HRESULT STDMETHODCALLTYPE put_Completed(abi::IAsyncOperationCompletedHandlerOfTetheringResult*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    get_Completed(abi::IAsyncOperationCompletedHandlerOfTetheringResult**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetResults(abi::ITetheringOperationResult** result) override {
        if (Current() != ::Completed) {
            return E_ILLEGAL_METHOD_CALL;
        }
        // The message is read from the state now, when the results are fetched, not when the
        // operation began; the caller owns the new result's one reference.
        std::lock_guard lock(m_state.mutex);
        *result = new SimResult(m_state, m_status, m_state.additionalMessage);
        return S_OK;
    }

private:
    const abi::TetheringOperationStatus m_status;
};

// The fields are public so the manager can fill in a snapshot; they are not guarded by the state's
// mutex.
class SimConfiguration final : public Object<abi::IAccessPointConfiguration> {
public:
    using Object::Object;
    std::wstring ssid;
    std::wstring passphrase;
    HRESULT STDMETHODCALLTYPE get_Ssid(HSTRING* out) override { return MakeString(ssid, out); }
    HRESULT STDMETHODCALLTYPE put_Ssid(HSTRING value) override {
        ssid = TextOf(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Passphrase(HSTRING* out) override { return MakeString(passphrase, out); }
    HRESULT STDMETHODCALLTYPE put_Passphrase(HSTRING value) override {
        passphrase = TextOf(value);
        return S_OK;
    }
};

class SimHostName final : public Object<abi::IHostName> {
public:
    SimHostName(SimTetheringState& state, std::wstring name) : Object(state), m_name(std::move(name)) {}
    // No address information is given for any name.
    HRESULT STDMETHODCALLTYPE get_IPInformation(IInspectable** out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RawName(HSTRING* out) override { return MakeString(m_name, out); }
    HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* out) override { return MakeString(m_name, out); }
    HRESULT STDMETHODCALLTYPE get_CanonicalName(HSTRING* out) override { return MakeString(m_name, out); }
    // As the system types a client's names: an IPv4 address (1), an IPv6 address (2), else a domain name (0).
    HRESULT STDMETHODCALLTYPE get_Type(std::int32_t* type) override {
        const bool ipv4 = !m_name.empty() && m_name.find_first_not_of(L"0123456789.") == std::wstring::npos;
        *type = ipv4 ? 1 : m_name.find(L':') != std::wstring::npos ? 2 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsEqual(abi::IHostName*, abi::boolean8*) override { return E_NOTIMPL; }

private:
    const std::wstring m_name;
};

// A snapshot of interfaces, each held by one reference that the view releases.
template <typename T>
class SimVector final : public Object<abi::IVectorViewOf<T>> {
public:
    // Takes over one reference per item, and the destructor gives those references back.
    SimVector(SimTetheringState& state, std::vector<T*> items)
        : Object<abi::IVectorViewOf<T>>(state), m_items(std::move(items)) {}
    ~SimVector() override {
        for (T* item : m_items) {
            item->Release();
        }
    }
    // An index at or past the size, which means any index on an empty view, returns E_BOUNDS; a
    // returned item gets its own reference.
    HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T** item) override {
        if (index >= m_items.size()) {
            return E_BOUNDS;
        }
        *item = m_items[index];
        (*item)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
        *size = static_cast<UINT32>(m_items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IndexOf(T*, UINT32*, abi::boolean8*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, T**, UINT32*) override { return E_NOTIMPL; }

private:
    std::vector<T*> m_items;
};

class SimClientObject final : public Object<abi::ITetheringClient> {
public:
    SimClientObject(SimTetheringState& state, SimClient client)
        : Object(state), m_client(std::move(client)) {}
    HRESULT STDMETHODCALLTYPE get_MacAddress(HSTRING* out) override { return MakeString(m_client.mac, out); }
    // Each call builds new host-name objects, so the names come back as separate objects every
    // time.
    HRESULT STDMETHODCALLTYPE get_HostNames(abi::IVectorViewOf<abi::IHostName>** out) override {
        std::vector<abi::IHostName*> names;
        for (const std::wstring& name : m_client.hostNames) {
            names.push_back(new SimHostName(m_state, name));
        }
        *out = new SimVector<abi::IHostName>(m_state, std::move(names));
        return S_OK;
    }

private:
    const SimClient m_client;
};

// One object answers both the manager and the client-manager interfaces, so a caller can reach the
// clients through QueryInterface on the manager.
class SimManager final : public Object<abi::ITetheringManager, abi::ITetheringClientManager> {
public:
    using Object::Object;
    HRESULT STDMETHODCALLTYPE get_MaxClientCount(UINT32* count) override {
        std::lock_guard lock(m_state.mutex);
        *count = m_state.maxClientCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ClientCount(UINT32* count) override {
        std::lock_guard lock(m_state.mutex);
        *count = static_cast<UINT32>(m_state.clients.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TetheringOperationalState(abi::TetheringOperationalState* state) override {
        std::lock_guard lock(m_state.mutex);
        *state = m_state.state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    GetCurrentAccessPointConfiguration(abi::IAccessPointConfiguration** out) override {
        // Made before the lock is taken and filled under it, so the snapshot does not change with
        // later configuration.
        auto* configuration = new SimConfiguration(m_state);
        std::lock_guard lock(m_state.mutex);
        configuration->ssid = m_state.ssid;
        configuration->passphrase = m_state.passphrase;
        *out = configuration;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ConfigureAccessPointAsync(abi::IAccessPointConfiguration* configuration,
                                                        abi::IAsyncAction** operation) override {
        HSTRING ssid = nullptr;
        HSTRING passphrase = nullptr;
        // Both strings are read before the lock is taken, so the configuration object's own calls
        // run outside it.
        configuration->get_Ssid(&ssid);
        configuration->get_Passphrase(&passphrase);
        std::lock_guard lock(m_state.mutex);
        ++m_state.configureCalls;
        // Only an operation that ends at once stores the values; late, never-ending and failing
        // operations count the call but leave the name and passphrase as they were.
        if (m_state.ending == Ending::AtOnce) {
            m_state.ssid = TextOf(ssid);
            m_state.passphrase = TextOf(passphrase);
        }
        BoundRuntime()->WindowsDeleteString(ssid);
        BoundRuntime()->WindowsDeleteString(passphrase);
        *operation = new SimAction(m_state, m_state.ending);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    StartTetheringAsync(abi::IAsyncOperationOfTetheringResult** operation) override {
        std::lock_guard lock(m_state.mutex);
        ++m_state.startCalls;
        // The state changes when the start is made, not when the operation ends: a late operation
        // or one ending with an error still turns it On, while a never-ending operation or a
        // failure status leaves it as it was.
        if (m_state.startStatus == abi::TetheringOperationStatus::Success &&
            m_state.ending != Ending::Never) {
            m_state.state = abi::TetheringOperationalState::On;
        }
        *operation = new SimTetheringOperation(m_state, m_state.ending, m_state.startStatus);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StopTetheringAsync(abi::IAsyncOperationOfTetheringResult** operation) override {
        std::lock_guard lock(m_state.mutex);
        ++m_state.stopCalls;
        // Stop follows the same rule with its own status and turns the state Off.
        if (m_state.stopStatus == abi::TetheringOperationStatus::Success && m_state.ending != Ending::Never) {
            m_state.state = abi::TetheringOperationalState::Off;
        }
        *operation = new SimTetheringOperation(m_state, m_state.ending, m_state.stopStatus);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTetheringClients(abi::IVectorViewOf<abi::ITetheringClient>** out) override {
        std::vector<SimClient> clients;
        {
            std::lock_guard lock(m_state.mutex);
            // Copied under the lock, and the objects are then built outside it; the view is a
            // snapshot that later changes to the clients do not reach.
            clients = m_state.clients;
        }
        std::vector<abi::ITetheringClient*> objects;
        for (SimClient& client : clients) {
            objects.push_back(new SimClientObject(m_state, std::move(client)));
        }
        *out = new SimVector<abi::ITetheringClient>(m_state, std::move(objects));
        return S_OK;
    }
};

class SimProfile final : public Object<abi::IConnectionProfile> {
public:
    using Object::Object;
    // Every internet profile is named "Ethernet".
    HRESULT STDMETHODCALLTYPE get_ProfileName(HSTRING* out) override { return MakeString(L"Ethernet", out); }
};

class SimInformation final : public Object<abi::INetworkInformationStatics> {
public:
    using Object::Object;
    HRESULT STDMETHODCALLTYPE GetConnectionProfiles(abi::IVectorViewOf<abi::IConnectionProfile>**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetInternetConnectionProfile(abi::IConnectionProfile** out) override {
        bool present = false;
        {
            std::lock_guard lock(m_state.mutex);
            present = m_state.internetProfile;
        }
        *out = present ? new SimProfile(m_state) : nullptr;
        return S_OK;
    }
};

class SimStatics final : public Object<abi::ITetheringManagerStatics2, abi::ITetheringManagerStatics4> {
public:
    using Object::Object;
    HRESULT STDMETHODCALLTYPE GetTetheringCapabilityFromConnectionProfile(
        abi::IConnectionProfile*, abi::TetheringCapability* value) override {
        *value = abi::TetheringCapability::Enabled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateFromConnectionProfile(abi::IConnectionProfile* profile,
                                                          abi::ITetheringManager** manager) override {
        // A null profile is refused; each call makes a new manager over the same state.
        if (profile == nullptr) {
            return E_INVALIDARG;
        }
        *manager = new SimManager(m_state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsNoConnectionsTimeoutEnabled(abi::boolean8* enabled) override {
        std::lock_guard lock(m_state.mutex);
        *enabled = m_state.noConnectionsTimeout ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableNoConnectionsTimeout() override { return SetTimeout(true); }
    // The asynchronous forms change the setting at once and return an action that is already
    // Completed.
    HRESULT STDMETHODCALLTYPE EnableNoConnectionsTimeoutAsync(abi::IAsyncAction** operation) override {
        SetTimeout(true);
        *operation = new SimAction(m_state, Ending::AtOnce);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DisableNoConnectionsTimeout() override { return SetTimeout(false); }
    HRESULT STDMETHODCALLTYPE DisableNoConnectionsTimeoutAsync(abi::IAsyncAction** operation) override {
        SetTimeout(false);
        *operation = new SimAction(m_state, Ending::AtOnce);
        return S_OK;
    }

private:
    HRESULT SetTimeout(bool enabled) {
        std::lock_guard lock(m_state.mutex);
        m_state.noConnectionsTimeout = enabled;
        return S_OK;
    }
};

} // namespace

// When classes are unregistered, every class name is refused before anything is made, and an
// unknown name is refused the same way.
HRESULT SimActivation::GetFactory(const wchar_t* className, REFIID iid, void** factory) {
    *factory = nullptr;
    bool timeoutCalls = false;
    {
        std::lock_guard lock(m_state.mutex);
        if (!m_state.classesRegistered) {
            return REGDB_E_CLASSNOTREG;
        }
        timeoutCalls = m_state.timeoutCallsPresent;
    }
    IInspectable* made = nullptr;
    if (std::wcscmp(className, kNetworkInformationClass) == 0) {
        made = static_cast<abi::INetworkInformationStatics*>(new SimInformation(m_state));
    } else if (std::wcscmp(className, kTetheringManagerClass) == 0) {
        // Without the switch-off calls, only the request for ITetheringManagerStatics4 is refused;
        // the other factory still works.
        if (!timeoutCalls && IsEqualGUID(iid, iid::TetheringManagerStatics4)) {
            return E_NOINTERFACE;
        }
        made = static_cast<abi::ITetheringManagerStatics2*>(new SimStatics(m_state));
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    // On success, QueryInterface adds the caller's reference and Release drops the creator's,
    // leaving the caller as sole owner; on failure, Release deletes the object.
    const HRESULT result = made->QueryInterface(iid, factory);
    made->Release();
    return result;
}

HRESULT SimActivation::Activate(const wchar_t*, IInspectable** instance) {
    *instance = static_cast<abi::IAccessPointConfiguration*>(new SimConfiguration(m_state));
    return S_OK;
}

} // namespace pondwick::tethering::testing

#pragma GCC diagnostic pop
