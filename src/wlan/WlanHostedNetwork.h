// The hosted network manager: the wireless service's hosted network as the window sees it, with its settings
// cache, key handling, state and station table, reporting to one registered sink.
#pragma once

#include "core/RefList.h"
#include "core/WlanStation.h"
#include "platform/os/sync.h"
#include "platform/win/guid.h"
#include "platform/wlansvc/wlanapi.h"
#include "wlan/HostedNetworkNotificationSink.h"

#include <array>
#include <string>
#include <vector>

// The most peers the hosted network admits at once (its documented maximum, the "Max number of clients" the
// system reports for it). A status that counts more is not believed past this many: the record cannot hold
// them, and walking on would read past the service's buffer.
inline constexpr DWORD kMaxHostedNetworkPeers = 100;

// Every operation returns a result code: 0 on success, negative on failure. Operations other than the
// notification callback run on the window thread.
class CWlanHostedNetwork {
public:
    CWlanHostedNetwork();
    ~CWlanHostedNetwork();
    CWlanHostedNetwork(const CWlanHostedNetwork&) = delete;
    CWlanHostedNetwork& operator=(const CWlanHostedNetwork&) = delete;

    // Blocks on the wireless service.
    HRESULT Open();
    HRESULT AttachSink(CHostedNetworkNotificationSink* pSink);
    // Blocks until a sink call in flight has returned; no call into the former sink starts afterwards.
    void DetachSink();

    HRESULT QueryStarted(bool& bStarted);
    // The state as last read from the service or reported by it.
    HRESULT QueryState(WLAN_HOSTED_NETWORK_STATE& state);
    HRESULT QueryNetworkName(WString& strName);
    HRESULT QueryMaxPeers(DWORD& dwMaxPeers);
    // Reads the name and client limit from the service again into the cache that the two queries above
    // report: they may have changed outside the program since Open. On failure the cache stays as it was.
    // Blocks on the wireless service.
    HRESULT ReloadConnectionSettings();
    HRESULT ApplyConnectionSettings(const WString& strName, DWORD dwMaxPeers);
    // Installs the default key when the service holds none that can be shown.
    HRESULT QueryKey(WString& strKey);
    HRESULT ApplyKey(const WString& strKey);
    HRESULT StartNetwork();
    HRESULT StopNetwork();
    HRESULT ForceStopNetwork();
    HRESULT QueryAdapterGuid(GUID& guid);

    // The function registered with the wireless service; the context is the manager. Runs on a thread of the
    // service's, possibly on more than one at once.
    static void WINAPI OnWlanNotification(WLAN_NOTIFICATION_DATA* pData, PVOID pContext);

private:
    void HandleNotification(const WLAN_NOTIFICATION_DATA* pData);
    void AddStation(const WLAN_HOSTED_NETWORK_PEER_STATE& peer);
    // With m_Lock held: true, forgetting it, when the peer was listed by Open's status query and no
    // notification of it has been handled since.
    bool TakePeerReadAtOpenLocked(const BYTE* mac);
    void RemoveStation(const WLAN_HOSTED_NETWORK_PEER_STATE& peer);
    void HandleNetworkStarted();
    void HandleNetworkStopped();
    void HandleNetworkNotAvailable();
    void HandleNetworkAvailable();

    // With m_Lock held: the sink to call once the lock is released, counted as a call in flight; or null.
    CHostedNetworkNotificationSink* BeginSinkCallLocked();
    // After the sink call returned, without the lock (it takes it).
    void EndSinkCall();

    CRITICAL_SECTION m_Lock; // re-entrant; guards every field below unless noted
    // Created on first AttachSink, then never replaced. Signalled exactly when no call into the sink is in
    // flight; set and reset only under m_Lock, together with the count below.
    HANDLE m_hSinkIdle = nullptr;
    // Calls into the sink begun and not yet ended. The service may deliver notifications on more than one
    // thread at once, so the first call to end must not signal the event while another still runs.
    LONG m_nSinkCallsInFlight = 0;
    HANDLE m_hClient = nullptr; // written by Open under m_Lock; read without it
                                // by QueryKey, ApplyKey, QueryAdapterGuid
    DWORD m_dwNegotiatedVersion = 0;
    BOOL m_bEnabled = FALSE;
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS m_ConnectionSettings{};
    WLAN_HOSTED_NETWORK_SECURITY_SETTINGS m_SecuritySettings{};
    WLAN_HOSTED_NETWORK_STATE m_State = wlan_hosted_network_unavailable;
    CRefList<CWlanStation> m_Stations; // in the order of joining
    // Peers that Open listed from the status query. Open registers for notifications before it queries, so
    // a peer that joined in between is both in the status and told once more by a join notification, which
    // must not list it twice.
    std::vector<std::array<BYTE, 6>> m_PeersReadAtOpen;
    CHostedNetworkNotificationSink* m_pSink = nullptr; // not owned
    bool m_bOpened = false;
};
