/*
 * Fills one connection-table entry from a network connection. Attach takes its own reference to
 * the connection and copies the two property strings out of the properties block. For a LAN
 * connection that is not disconnected, it also gets the sharing configuration and reads the
 * sharing state through UpdateSharingState. DisableSharingIfEnabled reads that state again before
 * switching anything off. The destructor frees the string copies and drops both references.
 */
#include "ics/IcsConnectionEntry.h"

#include "ics/IcsController.h"
#include "ics/Netshell.h"

#include <new>

namespace {

// A copy the entry owns; a null text stays null.
HRESULT CopyText(LPCWSTR text, LPWSTR* copy) {
    *copy = nullptr;
    // A null source gives a null copy and S_OK, so a missing name is not a failure.
    if (text == nullptr) {
        return S_OK;
    }
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    *copy = new (std::nothrow) WCHAR[length + 1];
    if (*copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The loop runs up to and including length so the terminator is copied too: for "ab", length
    // is 2 and three WCHARs are written.
    for (std::size_t i = 0; i <= length; ++i) {
        (*copy)[i] = text[i];
    }
    return S_OK;
}

} // namespace

CIcsConnectionEntry::~CIcsConnectionEntry() {
    delete[] m_Properties.pszwName;
    m_Properties.pszwName = nullptr;
    delete[] m_Properties.pszwDeviceName;
    m_Properties.pszwDeviceName = nullptr;
    if (m_pConfiguration != nullptr) {
        m_pConfiguration->Release();
        m_pConfiguration = nullptr;
    }
    if (m_pConnection != nullptr) {
        m_pConnection->Release();
        m_pConnection = nullptr;
    }
}

HRESULT CIcsConnectionEntry::Attach(CIcsController* pOwner, INetConnection* pConnection, LONG nIndex) {
    // An entry is filled only once; a set owner marks it as already attached, whatever the outcome
    // of the earlier Attach.
    if (m_pOwner != nullptr) {
        return E_UNEXPECTED;
    }
    if (pOwner == nullptr || pConnection == nullptr) {
        return E_INVALIDARG;
    }
    m_pOwner = pOwner;
    m_pConnection = pConnection;
    m_pConnection->AddRef();
    m_nIndex = nIndex;

    NETCON_PROPERTIES* pProperties = nullptr;
    HRESULT hr = m_pConnection->GetProperties(&pProperties);
    if (SUCCEEDED(hr) && pProperties == nullptr) {
        hr = E_UNEXPECTED;
    }
    if (SUCCEEDED(hr)) {
        // This copies the by-value fields (GUID, media type, status) before the two string
        // pointers are replaced.
        m_Properties = *pProperties;
        // Never left pointing into the block, which is freed below.
        m_Properties.pszwName = nullptr;
        m_Properties.pszwDeviceName = nullptr;
        // If the first copy fails, the second is skipped. Whatever was already copied stays in
        // m_Properties and is freed by the destructor.
        hr = CopyText(pProperties->pszwName, &m_Properties.pszwName);
        if (SUCCEEDED(hr)) {
            hr = CopyText(pProperties->pszwDeviceName, &m_Properties.pszwDeviceName);
        }
    }
    if (SUCCEEDED(hr)) {
        // Only a LAN connection that is not plainly disconnected can be shared; one whose cable is out still
        // counts, as it may come up while the hotspot runs.
        if (m_Properties.MediaType != NCM_LAN || m_Properties.Status == NCS_DISCONNECTED) {
            hr = S_FALSE;
        } else {
            hr = m_pOwner->m_pSharingManager->get_INetSharingConfigurationForINetConnection(
                m_pConnection, &m_pConfiguration);
            if (SUCCEEDED(hr) && m_pConfiguration == nullptr) {
                hr = E_UNEXPECTED;
            }
            if (SUCCEEDED(hr)) {
                hr = UpdateSharingState();
            }
            if (SUCCEEDED(hr)) {
                m_bShareable = true;
            }
        }
    }
    // The block is freed on every path that got one, success or failure, but only when the freeing
    // function is available.
    if (pProperties != nullptr && g_pfnNcFreeNetconProperties != nullptr) {
        g_pfnNcFreeNetconProperties(pProperties);
    }
    return hr;
}

HRESULT CIcsConnectionEntry::UpdateSharingState() {
    if (m_pConfiguration == nullptr) {
        return E_UNEXPECTED;
    }
    VARIANT_BOOL enabled = VARIANT_FALSE;
    HRESULT hr = m_pConfiguration->get_SharingEnabled(&enabled);
    if (FAILED(hr)) {
        return hr;
    }
    m_bPublic = false;
    m_bPrivate = false;
    // Both side flags were cleared above, so a connection with sharing off reports neither side.
    // If reading the type fails, both stay false and that failure is returned.
    m_bSharingEnabled = enabled == VARIANT_TRUE;
    if (m_bSharingEnabled) {
        SHARINGCONNECTIONTYPE type = ICSSHARINGTYPE_PUBLIC;
        hr = m_pConfiguration->get_SharingConnectionType(&type);
        if (SUCCEEDED(hr)) {
            m_bPublic = type == ICSSHARINGTYPE_PUBLIC;
            m_bPrivate = type == ICSSHARINGTYPE_PRIVATE;
        }
    }
    return hr;
}

HRESULT CIcsConnectionEntry::DisableSharingIfEnabled() {
    HRESULT hr = UpdateSharingState();
    if (FAILED(hr)) {
        return hr;
    }
    // Nothing is switched when the fresh read shows sharing already off.
    if (!m_bSharingEnabled) {
        return S_FALSE;
    }
    hr = m_pConfiguration->DisableSharing();
    if (SUCCEEDED(hr)) {
        // This reads the state again so the flags show sharing off. Its own result is ignored, and
        // the disable result is what the caller sees.
        UpdateSharingState();
    }
    return hr;
}
