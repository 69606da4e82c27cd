/*
 * Wraps the system's tethering manager for one shared connection. Open builds it from the Internet
 * connection profile and also gets the client manager and, when the system has them, the timeout
 * statics. Each asynchronous call is started, waited for through AwaitOperation up to the wait
 * limit given to Open, and its results read before its info is closed. Start may switch off the
 * system's no-clients timeout and records that in m_timeoutToRestore. A failed start, each Stop
 * and the destructor use that flag to switch the timeout back on. Clients turns each client's host
 * names into a MAC, domain names and IPv4 text.
 */
#include "platform/tethering/windows/hotspot.h"

#include "platform/tethering/iids.h"
#include "platform/tethering/windows/async.h"

namespace pondwick::tethering {

namespace {

// HostNameType: a client's names come as domain names and addresses alike.
constexpr std::int32_t kDomainName = 0;
// Clients drops host names of any other type.
constexpr std::int32_t kIpv4 = 1;

// Configure activates this only when the manager has no configuration to change.
constexpr const wchar_t* kAccessPointConfigurationClass =
    L"Windows.Networking.NetworkOperators.NetworkOperatorTetheringAccessPointConfiguration";

} // namespace

MobileHotspot::~MobileHotspot() {
    // Does nothing unless a Start left the timeout off; a failure here is only written to the
    // debugger.
    RestoreNoConnectionsTimeout();
}

HRESULT MobileHotspot::Open(ActivationSource& source, DWORD waitLimitMs,
                            std::unique_ptr<MobileHotspot>& hotspot) {
    // The manager's factory first: a system without it has no Mobile Hotspot, whatever its connections.
    Ref<abi::ITetheringManagerStatics2> statics;
    HRESULT result =
        source.GetFactory(kTetheringManagerClass, iid::TetheringManagerStatics2, statics.PutVoid());
    if (FAILED(result)) {
        return result;
    }
    Ref<abi::INetworkInformationStatics> information;
    result =
        source.GetFactory(kNetworkInformationClass, iid::NetworkInformationStatics, information.PutVoid());
    if (FAILED(result)) {
        return result;
    }
    Ref<abi::IConnectionProfile> profile;
    result = information->GetInternetConnectionProfile(profile.Put());
    if (FAILED(result)) {
        return result;
    }
    // A success with no profile is how the system says there is no connection.
    if (!profile) {
        return HRESULT_FROM_WIN32(ERROR_NETWORK_UNREACHABLE);
    }
    // `hotspot` is assigned only at the end, so every failure below returns with it untouched and
    // the partial object freed.
    std::unique_ptr<MobileHotspot> made(new MobileHotspot);
    made->m_waitLimitMs = waitLimitMs;
    // Kept for Configure's activation of a new configuration, which is why the source must outlive
    // the hotspot.
    made->m_source = &source;
    result = statics->CreateFromConnectionProfile(profile.Get(), made->m_manager.Put());
    if (FAILED(result)) {
        return result;
    }
    // A success that hands back no manager is turned into E_POINTER, so the other methods, which
    // use m_manager unchecked, never see it null.
    if (!made->m_manager) {
        return E_POINTER;
    }
    // Only shown to the user: a profile whose name cannot be read is still shared.
    HString name;
    if (SUCCEEDED(profile->get_ProfileName(name.Put()))) {
        made->m_sharedConnection = name.Text();
    }
    // Clients are read through a second interface of the same manager object.
    result = made->m_manager->QueryInterface(iid::TetheringClientManager, made->m_clients.PutVoid());
    if (FAILED(result)) {
        return result;
    }
    // Optional: without it the system may switch an idle hotspot off, as it does for its own.
    if (FAILED(source.GetFactory(kTetheringManagerClass, iid::TetheringManagerStatics4,
                                 made->m_timeout.PutVoid()))) {
        // With nothing held, Start and RestoreNoConnectionsTimeout skip the timeout altogether.
        made->m_timeout.Reset();
    }
    hotspot = std::move(made);
    return S_OK;
}

HRESULT MobileHotspot::ReadConfiguration(std::wstring& name, std::wstring& passphrase) {
    Ref<abi::IAccessPointConfiguration> configuration;
    HRESULT result = m_manager->GetCurrentAccessPointConfiguration(configuration.Put());
    // A success with no configuration is reported as E_POINTER.
    if (FAILED(result) || !configuration) {
        return FAILED(result) ? result : E_POINTER;
    }
    HString ssid;
    HString key;
    result = configuration->get_Ssid(ssid.Put());
    if (SUCCEEDED(result)) {
        result = configuration->get_Passphrase(key.Put());
    }
    // Both outputs are written together or not at all: a failed passphrase read leaves the name
    // unchanged too.
    if (SUCCEEDED(result)) {
        name = ssid.Text();
        passphrase = key.Text();
    }
    return result;
}

HRESULT MobileHotspot::Configure(const std::wstring* name, const std::wstring* passphrase) {
    Ref<abi::IAccessPointConfiguration> configuration;
    HRESULT result = m_manager->GetCurrentAccessPointConfiguration(configuration.Put());
    // Only a success with no configuration leads to a new one; a failed lookup falls through to
    // the return below.
    if (SUCCEEDED(result) && !configuration) {
        // No configuration yet: a new one, default-constructed by the system.
        Ref<IInspectable> instance;
        result = m_source->Activate(kAccessPointConfigurationClass, instance.Put());
        if (SUCCEEDED(result)) {
            result = instance->QueryInterface(iid::AccessPointConfiguration, configuration.PutVoid());
        }
    }
    if (FAILED(result)) {
        return result;
    }
    // One string serves both values: Set frees the earlier one once the next exists.
    HString text;
    if (name != nullptr) {
        result = text.Set(*name);
        if (SUCCEEDED(result)) {
            result = configuration->put_Ssid(text.Get());
        }
    }
    // Skipped after a failed name, and the check below then returns before anything reaches the
    // system.
    if (SUCCEEDED(result) && passphrase != nullptr) {
        result = text.Set(*passphrase);
        if (SUCCEEDED(result)) {
            result = configuration->put_Passphrase(text.Get());
        }
    }
    if (FAILED(result)) {
        return result;
    }
    Ref<abi::IAsyncAction> action;
    result = m_manager->ConfigureAccessPointAsync(configuration.Get(), action.Put());
    // The configuration reaches the system only here, and the call waits for the action like the
    // others.
    return FAILED(result) ? result : RunAction(action.Get());
}

HRESULT MobileHotspot::MaxClientCount(UINT32& count) {
    return m_manager->get_MaxClientCount(&count);
}

HRESULT MobileHotspot::State(abi::TetheringOperationalState& state) {
    return m_manager->get_TetheringOperationalState(&state);
}

HRESULT MobileHotspot::Clients(std::vector<TetheringClientInfo>& clients) {
    Ref<abi::IVectorViewOf<abi::ITetheringClient>> list;
    HRESULT result = m_clients->GetTetheringClients(list.Put());
    if (FAILED(result) || !list) {
        return FAILED(result) ? result : E_POINTER;
    }
    UINT32 size = 0;
    result = list->get_Size(&size);
    std::vector<TetheringClientInfo> found;
    for (UINT32 i = 0; SUCCEEDED(result) && i < size; ++i) {
        Ref<abi::ITetheringClient> client;
        result = list->GetAt(i, client.Put());
        // A null client stops the walk while the result is still a success, so the clients found
        // before it are returned.
        if (FAILED(result) || !client) {
            break;
        }
        TetheringClientInfo info;
        HString mac;
        result = client->get_MacAddress(mac.Put());
        if (FAILED(result)) {
            break;
        }
        info.mac = mac.Text();
        // Names are a courtesy: a client whose names cannot be read is still a client.
        Ref<abi::IVectorViewOf<abi::IHostName>> names;
        UINT32 count = 0;
        // A failure anywhere here only leaves this client without names; a single name whose type
        // or text fails is skipped the same way.
        if (SUCCEEDED(client->get_HostNames(names.Put())) && names && SUCCEEDED(names->get_Size(&count))) {
            for (UINT32 n = 0; n < count; ++n) {
                Ref<abi::IHostName> hostName;
                HString display;
                std::int32_t type = -1;
                if (SUCCEEDED(names->GetAt(n, hostName.Put())) && hostName &&
                    SUCCEEDED(hostName->get_Type(&type)) &&
                    SUCCEEDED(hostName->get_DisplayName(display.Put()))) {
                    // Any other type is ignored.
                    if (type == kDomainName) {
                        info.hostNames.push_back(display.Text());
                    } else if (type == kIpv4) {
                        info.addresses.push_back(display.Text());
                    }
                }
            }
        }
        found.push_back(std::move(info));
    }
    // Replaced only on success: a failed list, size or MAC read leaves the caller's list as it
    // was.
    if (SUCCEEDED(result)) {
        clients = std::move(found);
    }
    return result;
}

HRESULT MobileHotspot::Start(OperationOutcome& outcome) {
    // The system switches its hotspot off 5 minutes after the last client left; the program's stays on
    // until it is stopped. A system that will not say or will not change it keeps its own way.
    abi::boolean8 enabled = 0;
    // m_timeoutToRestore is checked first so a second Start does not ask again. A timeout already
    // off is left alone, so a later stop never turns on one that was off before this start.
    if (m_timeout && !m_timeoutToRestore && SUCCEEDED(m_timeout->IsNoConnectionsTimeoutEnabled(&enabled)) &&
        enabled != 0) {
        Ref<abi::IAsyncAction> action;
        if (SUCCEEDED(m_timeout->DisableNoConnectionsTimeoutAsync(action.Put())) &&
            SUCCEEDED(RunAction(action.Get()))) {
            // Set only once the disabling action completed, so a restore enables only what was
            // disabled here.
            m_timeoutToRestore = true;
        } else {
            OutputDebugStringW(L"The Mobile Hotspot's switch-off without clients could not be turned off.\n");
        }
    }
    const HRESULT result = RunTetheringOperation(true, outcome);
    // Both a failed call and a refusal by the system (a nonzero outcome.error) count as a failed
    // start and give the timeout back.
    if (FAILED(result) || outcome.error != 0) {
        RestoreNoConnectionsTimeout();
    }
    return result;
}

HRESULT MobileHotspot::Stop(OperationOutcome& outcome) {
    const HRESULT result = RunTetheringOperation(false, outcome);
    // Restored whatever the outcome, since the program's hotspot no longer needs to stay on.
    RestoreNoConnectionsTimeout();
    return result;
}

HRESULT MobileHotspot::RunTetheringOperation(bool start, OperationOutcome& outcome) {
    Ref<abi::IAsyncOperationOfTetheringResult> operation;
    HRESULT result = start ? m_manager->StartTetheringAsync(operation.Put())
                           : m_manager->StopTetheringAsync(operation.Put());
    if (FAILED(result)) {
        return result;
    }
    Ref<abi::IAsyncInfo> info;
    result = AwaitOperation(operation.Get(), m_waitLimitMs, info);
    if (FAILED(result)) {
        return result;
    }
    Ref<abi::ITetheringOperationResult> answer;
    result = operation->GetResults(answer.Put());
    // Closed once results are read, whether or not reading them succeeded.
    info->Close();
    if (FAILED(result) || !answer) {
        return FAILED(result) ? result : E_POINTER;
    }
    abi::TetheringOperationStatus status = abi::TetheringOperationStatus::Unknown;
    result = answer->get_Status(&status);
    if (FAILED(result)) {
        return result;
    }
    // `outcome` is written only after the status is known; every earlier failure leaves the
    // caller's outcome as it was.
    outcome = OutcomeOfStatus(static_cast<std::int32_t>(status));
    HString more;
    // The system's extra message replaces the details only for an error status and only when it is
    // not empty.
    if (outcome.error != 0 && SUCCEEDED(answer->get_AdditionalErrorMessage(more.Put()))) {
        const std::wstring text = more.Text();
        if (!text.empty()) {
            outcome.details = text;
        }
    }
    return S_OK;
}

HRESULT MobileHotspot::RunAction(abi::IAsyncAction* action) {
    Ref<abi::IAsyncInfo> info;
    HRESULT result = AwaitOperation(action, m_waitLimitMs, info);
    if (FAILED(result)) {
        return result;
    }
    // An action carries no value: GetResults gives only its success or failure.
    result = action->GetResults();
    info->Close();
    return result;
}

void MobileHotspot::RestoreNoConnectionsTimeout() {
    if (!m_timeoutToRestore) {
        return;
    }
    Ref<abi::IAsyncAction> action;
    if (SUCCEEDED(m_timeout->EnableNoConnectionsTimeoutAsync(action.Put())) &&
        SUCCEEDED(RunAction(action.Get()))) {
        // Cleared only on success, so a failed enable is tried again by the next Stop or by the
        // destructor.
        m_timeoutToRestore = false;
        return;
    }
    OutputDebugStringW(L"The Mobile Hotspot's switch-off without clients could not be turned back on.\n");
}

} // namespace pondwick::tethering
