/*
 * Keeps the wireless service's hosted network for the window: Open opens a client handle,
 * registers the notification callback, and copies the enable flag, connection settings, security
 * settings, state and current peers into fields guarded by m_Lock. Only after Open has succeeded
 * do the queries, setters and start and stop calls work; most of them answer from the cached
 * fields and send changes to the service through the handle. One sink at a time receives reports;
 * m_hSinkIdle and the in-flight count let DetachSink wait until no sink call is still running.
 * Everything a failed Open created is undone, so it can be called again.
 */
#include "wlan/WlanHostedNetwork.h"

#include "platform/os/codepage.h"
#include "platform/os/critical_section_lock.h"
#include "platform/win/errors.h"
#include "wlan/DefaultKeySetting.h"
#include "wlan/HostedNetworkText.h"

#include <algorithm>
#include <cstring>
#include <new>

using pondwick::os::CriticalSectionLock;

namespace {

// Buffers the service hands out during Open; all go back to it however Open ends.
struct ServiceBuffers {
    PVOID pEnable = nullptr;
    PVOID pConnection = nullptr;
    PVOID pSecurity = nullptr;
    WLAN_HOSTED_NETWORK_STATUS* pStatus = nullptr;

    // Runs on every exit from Open, including the early return when already opened, so each buffer
    // the service handed out is freed exactly once.
    ~ServiceBuffers() {
        WlanFreeMemory(pEnable);
        WlanFreeMemory(pConnection);
        WlanFreeMemory(pSecurity);
        WlanFreeMemory(pStatus);
    }
};

// Succeeds only when the service returned a buffer of at least cbRequired bytes, so the caller's
// fixed-size memcpy stays inside it; a null or short buffer reads as ERROR_INVALID_DATA. pData may
// be set even then, so the caller still frees it.
DWORD QueryPropertyAtLeast(HANDLE hClient, WLAN_HOSTED_NETWORK_OPCODE opcode, DWORD cbRequired,
                           PVOID& pData) {
    DWORD cbData = 0;
    WLAN_OPCODE_VALUE_TYPE valueType = wlan_opcode_value_type_invalid;
    const DWORD error = WlanHostedNetworkQueryProperty(hClient, opcode, &cbData, &pData, &valueType, nullptr);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    if (pData == nullptr || cbData < cbRequired) {
        return ERROR_INVALID_DATA;
    }
    return ERROR_SUCCESS;
}

} // namespace

CWlanHostedNetwork::CWlanHostedNetwork() {
    InitializeCriticalSection(&m_Lock);
}

CWlanHostedNetwork::~CWlanHostedNetwork() {
    // Detaching first ensures no sink call is running; closing the client next stops
    // notifications, and only then are the event and the lock released.
    DetachSink();
    if (m_hClient != nullptr) {
        // Blocks until a notification in flight has been handled; none arrives afterwards.
        WlanCloseHandle(m_hClient, nullptr);
        m_hClient = nullptr;
    }
    if (m_hSinkIdle != nullptr) {
        CloseHandle(m_hSinkIdle);
        m_hSinkIdle = nullptr;
    }
    DeleteCriticalSection(&m_Lock);
    m_Stations.ReleaseAll();
}

// Each step runs only if the one before it succeeded, and the fields are written only after every
// step has, so a failed Open leaves the object unopened and unchanged. Registration precedes the
// status query so that no peer joining in between goes unreported.
HRESULT CWlanHostedNetwork::Open() {
    HANDLE hClient = nullptr;
    DWORD error = ERROR_SUCCESS;
    ServiceBuffers buffers;
    {
        CriticalSectionLock lock(m_Lock);
        if (m_bOpened) {
            return S_OK;
        }
        DWORD dwVersion = 0;
        // The handle stays local until everything has succeeded; m_hClient is never set to a
        // half-opened client.
        error = WlanOpenHandle(WLAN_API_VERSION_2_0, nullptr, &dwVersion, &hClient);
        if (error == ERROR_SUCCESS) {
            error = WlanRegisterNotification(hClient, WLAN_NOTIFICATION_SOURCE_HNWK, TRUE, OnWlanNotification,
                                             this, nullptr, nullptr);
        }
        if (error == ERROR_SUCCESS) {
            error = WlanHostedNetworkInitSettings(hClient, nullptr, nullptr);
        }
        if (error == ERROR_SUCCESS) {
            error = QueryPropertyAtLeast(hClient, wlan_hosted_network_opcode_enable, sizeof(BOOL),
                                         buffers.pEnable);
        }
        if (error == ERROR_SUCCESS) {
            error =
                QueryPropertyAtLeast(hClient, wlan_hosted_network_opcode_connection_settings,
                                     sizeof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS), buffers.pConnection);
        }
        if (error == ERROR_SUCCESS) {
            error = QueryPropertyAtLeast(hClient, wlan_hosted_network_opcode_security_settings,
                                         sizeof(WLAN_HOSTED_NETWORK_SECURITY_SETTINGS), buffers.pSecurity);
        }
        if (error == ERROR_SUCCESS) {
            error = WlanHostedNetworkQueryStatus(hClient, &buffers.pStatus, nullptr);
            if (error == ERROR_SUCCESS && buffers.pStatus == nullptr) {
                error = ERROR_INVALID_DATA;
            }
        }
        if (error == ERROR_SUCCESS) {
            m_hClient = hClient;
            m_dwNegotiatedVersion = dwVersion;
            std::memcpy(&m_bEnabled, buffers.pEnable, sizeof m_bEnabled);
            std::memcpy(&m_ConnectionSettings, buffers.pConnection, sizeof m_ConnectionSettings);
            std::memcpy(&m_SecuritySettings, buffers.pSecurity, sizeof m_SecuritySettings);
            m_State = buffers.pStatus->HostedNetworkState;
            if (m_State == wlan_hosted_network_active) {
                // The count is clamped: a status claiming 120 peers has only its first 100 read.
                const DWORD nPeers = std::min(buffers.pStatus->dwNumberOfPeers, kMaxHostedNetworkPeers);
                for (DWORD i = 0; i < nPeers; ++i) {
                    AddStation(buffers.pStatus->PeerList[i]);
                }
                // Without room to remember them, a peer that joined during Open may be listed twice, as it
                // would be without this guard; Open itself still succeeds.
                try {
                    for (DWORD i = 0; i < nPeers; ++i) {
                        std::array<BYTE, 6> mac{};
                        std::memcpy(mac.data(), buffers.pStatus->PeerList[i].PeerMacAddress, mac.size());
                        m_PeersReadAtOpen.push_back(mac);
                    }
                } catch (const std::bad_alloc&) {
                    m_PeersReadAtOpen.clear();
                }
            }
            m_bOpened = true;
        }
    }
    if (error != ERROR_SUCCESS && hClient != nullptr) {
        // Closed only once the lock is released: closing waits for a notification in flight, and that
        // notification may be waiting for the lock.
        WlanCloseHandle(hClient, nullptr);
    }
    // ERROR_SUCCESS maps to S_OK.
    return HRESULT_FROM_WIN32(error);
}

HRESULT CWlanHostedNetwork::AttachSink(CHostedNetworkNotificationSink* pSink) {
    CriticalSectionLock lock(m_Lock);
    if (pSink == nullptr) {
        return E_INVALIDARG;
    }
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (m_pSink != nullptr) {
        return E_FAIL;
    }
    if (m_hSinkIdle == nullptr) {
        // Auto-reset and created signalled, meaning idle: no sink call has begun yet.
        m_hSinkIdle = CreateEventW(nullptr, FALSE, TRUE, nullptr);
        if (m_hSinkIdle == nullptr) {
            const DWORD error = GetLastError();
            return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }
    }
    m_pSink = pSink;
    // Replays the current state to the new sink under the lock: unavailable gives one call, active
    // gives one join per station in joining order, and any other state gives none.
    if (m_State == wlan_hosted_network_unavailable) {
        pSink->NotifyNetworkUnavailable();
    } else if (m_State == wlan_hosted_network_active) {
        for (CRefList<CWlanStation>::POSITION pos = m_Stations.GetHeadPosition(); pos != nullptr;) {
            pSink->NotifyStationJoined(m_Stations.GetNext(pos));
        }
    }
    return S_OK;
}

// The pointer is cleared under the lock but the wait happens outside it, since a sink call that
// ends takes m_Lock and would otherwise never let the event be signalled.
void CWlanHostedNetwork::DetachSink() {
    HANDLE hSinkIdle = nullptr;
    {
        CriticalSectionLock lock(m_Lock);
        if (m_pSink != nullptr) {
            m_pSink = nullptr;
            hSinkIdle = m_hSinkIdle;
        }
    }
    if (hSinkIdle != nullptr) {
        WaitForSingleObject(hSinkIdle, INFINITE);
        // The wait consumed the signal. With no sink registered no notification touches the event, so it is
        // signalled again here, ready for a later registration.
        SetEvent(hSinkIdle);
    }
}

// Answers from the cached state without asking the service.
HRESULT CWlanHostedNetwork::QueryStarted(bool& bStarted) {
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    bStarted = m_State == wlan_hosted_network_active;
    return S_OK;
}

HRESULT CWlanHostedNetwork::QueryState(WLAN_HOSTED_NETWORK_STATE& state) {
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    state = m_State;
    return S_OK;
}

HRESULT CWlanHostedNetwork::QueryNetworkName(WString& strName) {
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    // Converted into a local first, so strName is left untouched when the conversion fails.
    WString text;
    const DWORD error = NetworkNameToText(m_ConnectionSettings.hostedNetworkSSID, text);
    if (error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    strName = text;
    return S_OK;
}

HRESULT CWlanHostedNetwork::QueryMaxPeers(DWORD& dwMaxPeers) {
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    dwMaxPeers = m_ConnectionSettings.dwMaxNumberOfPeers;
    return S_OK;
}

HRESULT CWlanHostedNetwork::ReloadConnectionSettings() {
    PVOID pData = nullptr;
    DWORD error = ERROR_SUCCESS;
    {
        CriticalSectionLock lock(m_Lock);
        if (!m_bOpened) {
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        }
        error = QueryPropertyAtLeast(m_hClient, wlan_hosted_network_opcode_connection_settings,
                                     sizeof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS), pData);
        if (error == ERROR_SUCCESS) {
            std::memcpy(&m_ConnectionSettings, pData, sizeof m_ConnectionSettings);
        }
    }
    // Freed after the lock is released, on success and on failure alike.
    WlanFreeMemory(pData);
    return HRESULT_FROM_WIN32(error);
}

HRESULT CWlanHostedNetwork::ApplyConnectionSettings(const WString& strName, DWORD dwMaxPeers) {
    DOT11_SSID ssid{};
    // The name is checked before the lock is taken; an empty or over-long name never reaches the
    // service.
    const DWORD conversion = TextToNetworkName(strName.c_str(), ssid);
    if (conversion != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(conversion);
    }
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    const DOT11_SSID keptSsid = m_ConnectionSettings.hostedNetworkSSID;
    const DWORD keptMaxPeers = m_ConnectionSettings.dwMaxNumberOfPeers;
    // The cached structure is sent whole, so it is updated first and restored if the service
    // refuses, keeping the cache equal to what the service holds.
    m_ConnectionSettings.hostedNetworkSSID = ssid;
    m_ConnectionSettings.dwMaxNumberOfPeers = dwMaxPeers;
    const DWORD error =
        WlanHostedNetworkSetProperty(m_hClient, wlan_hosted_network_opcode_connection_settings,
                                     sizeof m_ConnectionSettings, &m_ConnectionSettings, nullptr, nullptr);
    if (error != ERROR_SUCCESS) {
        m_ConnectionSettings.hostedNetworkSSID = keptSsid;
        m_ConnectionSettings.dwMaxNumberOfPeers = keptMaxPeers;
    }
    return HRESULT_FROM_WIN32(error);
}

HRESULT CWlanHostedNetwork::QueryKey(WString& strKey) {
    DWORD cbKey = 0;
    PUCHAR pKey = nullptr;
    BOOL bPassphrase = FALSE;
    BOOL bPersistent = FALSE;
    const DWORD error = WlanHostedNetworkQuerySecondaryKey(m_hClient, &cbKey, &pKey, &bPassphrase,
                                                           &bPersistent, nullptr, nullptr);
    if (error != ERROR_SUCCESS) {
        WlanFreeMemory(pKey);
        return HRESULT_FROM_WIN32(error);
    }
    HRESULT hr = S_OK;
    WCHAR buffer[255];
    int count = 0;
    // Only a passphrase is shown; a binary key, or bytes that are invalid in the code page
    // (MB_ERR_INVALID_CHARS), leave count at 0 and take the default-key path.
    if (cbKey > 0 && pKey != nullptr && bPassphrase) {
        count = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, reinterpret_cast<LPCSTR>(pKey),
                                    static_cast<int>(cbKey), buffer, 255);
    }
    if (count > 0) {
        // Up to the terminator, and never past what was converted, even when the service sent none.
        WString text(buffer, static_cast<std::size_t>(count));
        // Bytes "abcdefgh" plus a zero give count 9 and are cut to 8; without a zero all 9
        // characters are kept.
        text.resize(text.find(TEXT('\0')) == WString::npos ? text.size() : text.find(TEXT('\0')));
        strKey = text;
    } else {
        const WString strDefault = GetDefaultKeySetting();
        if (strDefault.empty()) {
            // No key could be made: leave the service without one rather than install a guessable one.
            const DWORD cause = GetLastError();
            hr = cause != ERROR_SUCCESS ? HRESULT_FROM_WIN32(cause) : E_FAIL;
        } else {
            hr = ApplyKey(strDefault);
        }
        // strKey is set only once the default key has actually been installed.
        if (SUCCEEDED(hr)) {
            strKey = strDefault;
        }
    }
    if (pKey != nullptr) {
        // The key bytes are wiped before the buffer goes back to the service.
        std::memset(pKey, 0, cbKey);
    }
    WlanFreeMemory(pKey);
    return hr;
}

HRESULT CWlanHostedNetwork::ApplyKey(const WString& strKey) {
    BYTE passphrase[256];
    DWORD cbPassphrase = 0;
    // The passphrase handed on includes its terminating zero, so cbPassphrase is the byte count
    // plus one.
    const DWORD conversion = KeyToPassphrase(strKey.c_str(), static_cast<int>(strKey.size()), passphrase,
                                             sizeof passphrase, &cbPassphrase);
    if (conversion != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(conversion);
    }
    if (cbPassphrase == 0) {
        return E_INVALIDARG;
    }
    const DWORD error =
        WlanHostedNetworkSetSecondaryKey(m_hClient, cbPassphrase, passphrase, TRUE, TRUE, nullptr, nullptr);
    // Wiped on every path once the service has been called.
    std::memset(passphrase, 0, sizeof passphrase);
    return HRESULT_FROM_WIN32(error);
}

HRESULT CWlanHostedNetwork::StartNetwork() {
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    return HRESULT_FROM_WIN32(WlanHostedNetworkStartUsing(m_hClient, nullptr, nullptr));
}

HRESULT CWlanHostedNetwork::StopNetwork() {
    CriticalSectionLock lock(m_Lock);
    // Refused unless the cached state is active, so stopping an idle network does not reach the
    // service.
    if (!m_bOpened || m_State != wlan_hosted_network_active) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    return HRESULT_FROM_WIN32(WlanHostedNetworkStopUsing(m_hClient, nullptr, nullptr));
}

HRESULT CWlanHostedNetwork::ForceStopNetwork() {
    CriticalSectionLock lock(m_Lock);
    if (!m_bOpened || m_State != wlan_hosted_network_active) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    return HRESULT_FROM_WIN32(WlanHostedNetworkForceStop(m_hClient, nullptr, nullptr));
}

HRESULT CWlanHostedNetwork::QueryAdapterGuid(GUID& guid) {
    WLAN_HOSTED_NETWORK_STATUS* pStatus = nullptr;
    // Asks the service afresh rather than the cache; guid is left unchanged on failure.
    const DWORD error = WlanHostedNetworkQueryStatus(m_hClient, &pStatus, nullptr);
    if (error == ERROR_SUCCESS && pStatus != nullptr) {
        guid = pStatus->IPDeviceID;
    }
    WlanFreeMemory(pStatus);
    return HRESULT_FROM_WIN32(error);
}
