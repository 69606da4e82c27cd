// The manager's side of the service's notifications: dispatch, state machine and station table. Runs on the
// service's notification threads, except AddStation, which Open also uses.
#include "platform/os/critical_section_lock.h"
#include "wlan/WlanHostedNetwork.h"

#include <cstring>
#include <new>

using pondwick::os::CriticalSectionLock;

void WINAPI CWlanHostedNetwork::OnWlanNotification(WLAN_NOTIFICATION_DATA* pData, PVOID pContext) {
    if (pContext != nullptr) {
        static_cast<CWlanHostedNetwork*>(pContext)->HandleNotification(pData);
    }
}

void CWlanHostedNetwork::HandleNotification(const WLAN_NOTIFICATION_DATA* pData) {
    if (pData == nullptr || pData->NotificationSource != WLAN_NOTIFICATION_SOURCE_HNWK) {
        return;
    }
    switch (pData->NotificationCode) {
    case wlan_hosted_network_state_change: {
        WLAN_HOSTED_NETWORK_STATE_CHANGE change;
        if (pData->pData == nullptr || pData->dwDataSize != sizeof change) {
            return;
        }
        // Copied out: the service's buffer carries no promise of alignment.
        std::memcpy(&change, pData->pData, sizeof change);
        switch (change.NewState) {
        case wlan_hosted_network_unavailable:
            if (change.OldState == wlan_hosted_network_active) {
                HandleNetworkStopped();
            }
            HandleNetworkNotAvailable();
            break;
        case wlan_hosted_network_idle:
            if (change.OldState == wlan_hosted_network_active) {
                HandleNetworkStopped();
            } else {
                HandleNetworkAvailable();
            }
            break;
        case wlan_hosted_network_active:
            HandleNetworkStarted();
            break;
        default:
            break;
        }
        break;
    }
    case wlan_hosted_network_peer_state_change: {
        WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE change;
        if (pData->pData == nullptr || pData->dwDataSize != sizeof change) {
            return;
        }
        std::memcpy(&change, pData->pData, sizeof change);
        if (change.NewState.PeerAuthState == wlan_hosted_network_peer_state_authenticated) {
            AddStation(change.NewState);
        } else if (change.NewState.PeerAuthState == wlan_hosted_network_peer_state_invalid) {
            RemoveStation(change.NewState);
        }
        break;
    }
    default:
        break;
    }
}

CHostedNetworkNotificationSink* CWlanHostedNetwork::BeginSinkCallLocked() {
    if (m_pSink != nullptr && m_nSinkCallsInFlight++ == 0) {
        ResetEvent(m_hSinkIdle);
    }
    return m_pSink;
}

void CWlanHostedNetwork::EndSinkCall() {
    // Under the lock, so that a call beginning meanwhile cannot have its reset undone by this set.
    CriticalSectionLock lock(m_Lock);
    if (--m_nSinkCallsInFlight == 0) {
        SetEvent(m_hSinkIdle);
    }
}

void CWlanHostedNetwork::HandleNetworkStarted() {
    CriticalSectionLock lock(m_Lock);
    m_State = wlan_hosted_network_active;
    CHostedNetworkNotificationSink* pSink = BeginSinkCallLocked();
    lock.Unlock();
    if (pSink != nullptr) {
        pSink->NotifyNetworkStarted();
        EndSinkCall();
    }
}

void CWlanHostedNetwork::HandleNetworkAvailable() {
    CriticalSectionLock lock(m_Lock);
    m_State = wlan_hosted_network_idle;
    CHostedNetworkNotificationSink* pSink = BeginSinkCallLocked();
    lock.Unlock();
    if (pSink != nullptr) {
        pSink->NotifyNetworkAvailable();
        EndSinkCall();
    }
}

void CWlanHostedNetwork::HandleNetworkNotAvailable() {
    CriticalSectionLock lock(m_Lock);
    m_State = wlan_hosted_network_unavailable;
    CHostedNetworkNotificationSink* pSink = BeginSinkCallLocked();
    lock.Unlock();
    if (pSink != nullptr) {
        pSink->NotifyNetworkUnavailable();
        EndSinkCall();
    }
}

void CWlanHostedNetwork::HandleNetworkStopped() {
    CRefList<CWlanStation> stations; // in join order; owns the references the table held
    CriticalSectionLock lock(m_Lock);
    // Taken whole, without a node allocation that could fail half-way on the service's thread.
    stations.MoveAllFrom(m_Stations);
    m_PeersReadAtOpen.clear();
    m_State = wlan_hosted_network_idle;
    CHostedNetworkNotificationSink* pSink = BeginSinkCallLocked();
    lock.Unlock();
    if (pSink == nullptr) {
        return; // the local list releases the stations from the last to the first
    }
    while (!stations.IsEmpty()) {
        CWlanStation* pStation = stations.RemoveHead();
        pSink->NotifyStationLeft(pStation);
        if (pStation != nullptr) {
            pStation->Release();
        }
    }
    pSink->NotifyNetworkStopped();
    EndSinkCall();
}

void CWlanHostedNetwork::AddStation(const WLAN_HOSTED_NETWORK_PEER_STATE& peer) {
    CWlanStation* pStation = new (std::nothrow) CWlanStation(peer.PeerMacAddress);
    if (pStation == nullptr) {
        return;
    }
    CHostedNetworkNotificationSink* pSink = nullptr;
    {
        CriticalSectionLock lock(m_Lock);
        if (TakePeerReadAtOpenLocked(peer.PeerMacAddress)) {
            // Its join happened after Open registered and before it read the status, which lists it already.
            lock.Unlock();
            pStation->Release();
            return;
        }
        pStation->AddRef();
        try {
            m_Stations.AddTail(pStation);
        } catch (const std::bad_alloc&) {
            // Nobody on the service's thread could handle the exception: a peer whose node cannot be
            // allocated is ignored, as one whose station cannot be.
            pStation->Release();
            pStation->Release();
            return;
        }
        pSink = BeginSinkCallLocked();
    }
    if (pSink != nullptr) {
        pSink->NotifyStationJoined(pStation);
        EndSinkCall();
    }
    pStation->Release();
}

bool CWlanHostedNetwork::TakePeerReadAtOpenLocked(const BYTE* mac) {
    for (auto it = m_PeersReadAtOpen.begin(); it != m_PeersReadAtOpen.end(); ++it) {
        if (std::memcmp(it->data(), mac, it->size()) == 0) {
            m_PeersReadAtOpen.erase(it);
            return true;
        }
    }
    return false;
}

void CWlanHostedNetwork::RemoveStation(const WLAN_HOSTED_NETWORK_PEER_STATE& peer) {
    CriticalSectionLock lock(m_Lock);
    // A leave is the first news of this peer since Open: a later join is a new one.
    TakePeerReadAtOpenLocked(peer.PeerMacAddress);
    const CRefList<CWlanStation>::POSITION pos = m_Stations.FindByMac(peer.PeerMacAddress);
    if (pos == nullptr) {
        return;
    }
    CWlanStation* pStation = m_Stations.RemoveAt(pos);
    CHostedNetworkNotificationSink* pSink = BeginSinkCallLocked();
    lock.Unlock();
    if (pSink != nullptr) {
        pSink->NotifyStationLeft(pStation);
        EndSinkCall();
    }
    if (pStation != nullptr) {
        pStation->Release();
    }
}
