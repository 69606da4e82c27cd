// The system's Mobile Hotspot through its tethering manager: the network's name and passphrase, start and
// stop, its state, its clients and its fixed client limit. Each call blocks for at most the wait limit it was
// opened with. Not locked: one thread of its owner calls it, in an apartment of the run time. Only Windows
// code lives here.
#pragma once

#include "platform/tethering/rules.h"
#include "platform/tethering/windows/abi.h"
#include "platform/tethering/windows/ref.h"
#include "platform/tethering/windows/runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace pondwick::tethering {

inline constexpr const wchar_t* kTetheringManagerClass =
    L"Windows.Networking.NetworkOperators.NetworkOperatorTetheringManager";
inline constexpr const wchar_t* kNetworkInformationClass =
    L"Windows.Networking.Connectivity.NetworkInformation";

struct TetheringClientInfo {
    std::wstring mac;                    // as the system writes it
    std::vector<std::wstring> hostNames; // its domain names, in the system's order
    std::vector<std::wstring> addresses; // its IPv4 addresses as the system writes them, if it gives any
};

class MobileHotspot {
public:
    MobileHotspot(const MobileHotspot&) = delete;
    MobileHotspot& operator=(const MobileHotspot&) = delete;
    // Turns the system's switch-off after 5 minutes without clients back on if a start of ours turned it
    // off and no stop has restored it.
    ~MobileHotspot();

    // The manager for the connection the system shares (its Internet connection profile). The activation
    // source's failure when there is none (REGDB_E_CLASSNOTREG where the system lacks the classes, E_NOTIMPL
    // where it lacks the run time); HRESULT_FROM_WIN32(ERROR_NETWORK_UNREACHABLE) when there is no
    // connection to share.
    static HRESULT Open(ActivationSource& source, DWORD waitLimitMs, std::unique_ptr<MobileHotspot>& hotspot);

    // The system keeps the network's name and passphrase; either may be left as it is (null).
    HRESULT ReadConfiguration(std::wstring& name, std::wstring& passphrase);
    HRESULT Configure(const std::wstring* name, const std::wstring* passphrase);

    // The name of the connection the system shares (the profile the manager was made from), empty when the
    // system gave none.
    const std::wstring& SharedConnectionName() const { return m_sharedConnection; }
    HRESULT MaxClientCount(UINT32& count);
    HRESULT State(abi::TetheringOperationalState& state);
    HRESULT Clients(std::vector<TetheringClientInfo>& clients);

    // The call's own failure as the result; otherwise S_OK and the system's answer in `outcome`.
    HRESULT Start(OperationOutcome& outcome);
    HRESULT Stop(OperationOutcome& outcome);

private:
    MobileHotspot() = default;
    HRESULT RunTetheringOperation(bool start, OperationOutcome& outcome);
    HRESULT RunAction(abi::IAsyncAction* action);
    void RestoreNoConnectionsTimeout();

    DWORD m_waitLimitMs = 0;
    ActivationSource* m_source = nullptr;
    Ref<abi::ITetheringManager> m_manager;
    Ref<abi::ITetheringClientManager> m_clients;
    Ref<abi::ITetheringManagerStatics4> m_timeout; // absent before Windows 10 2004
    std::wstring m_sharedConnection;
    bool m_timeoutToRestore = false;
};

} // namespace pondwick::tethering
