/*
 * Keeps a table of every network connection the sharing manager enumerates and runs the hotspot's
 * sharing operations on it. Create loads netshell, starts a multithreaded apartment and calls
 * Open. Open creates the sharing manager and has FillTable count, allocate and attach one entry
 * per connection. Destroy undoes these steps in reverse. Operations find entries by GUID through
 * FindConnection, switch sharing through each entry's configuration and read its state again.
 * SaveSharingState and RestoreSharingState record and bring back the public and private pair by
 * table index, which Refresh may make point at a different connection.
 */
#include "ics/IcsController.h"

#include "ics/Netshell.h"

#include <new>

HRESULT CIcsController::Create(CIcsController*& pController) {
    HRESULT hr = LoadNetshell();
    // Any result other than S_OK stops here, before the apartment is started.
    if (hr != S_OK) {
        return hr;
    }
    // S_FALSE means this thread had already started its apartment; the pairing with Destroy's end would be
    // off, so it counts as a failure too.
    hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (hr != S_OK) {
        if (SUCCEEDED(hr)) {
            CoUninitialize();
        }
        UnloadNetshell();
        return hr;
    }
    auto* pNew = new (std::nothrow) CIcsController();
    if (pNew == nullptr) {
        CoUninitialize();
        UnloadNetshell();
        return E_OUTOFMEMORY;
    }
    // If Open fails, deleting runs the destructor's Close, which releases what Open obtained,
    // before the apartment is ended.
    hr = pNew->Open();
    if (hr != S_OK) {
        delete pNew;
        CoUninitialize();
        UnloadNetshell();
        return hr;
    }
    pController = pNew;
    return S_OK;
}

void CIcsController::Destroy(CIcsController*& pController) {
    if (pController == nullptr) {
        return;
    }
    // The controller's COM references are released before CoUninitialize ends the apartment, and
    // netshell is unloaded last, in the reverse order of Create.
    delete pController;
    pController = nullptr;
    CoUninitialize();
    UnloadNetshell();
}

CIcsController::~CIcsController() {
    Close();
}

HRESULT CIcsController::Open() {
    if (m_pSharingManager != nullptr) {
        return E_UNEXPECTED;
    }
    HRESULT hr = CoCreateInstance(CLSID_NetSharingManager, nullptr, CLSCTX_ALL, IID_INetSharingManager,
                                  reinterpret_cast<void**>(&m_pSharingManager));
    if (FAILED(hr)) {
        // The pointer is kept null on failure so Close has nothing to release.
        m_pSharingManager = nullptr;
        return hr;
    }
    VARIANT_BOOL installed = VARIANT_FALSE;
    hr = m_pSharingManager->get_SharingInstalled(&installed);
    if (FAILED(hr)) {
        return hr;
    }
    m_bSharingInstalled = installed == VARIANT_TRUE;
    // The manager stays held when sharing is not installed; a later Close releases it.
    if (!m_bSharingInstalled) {
        return E_UNEXPECTED;
    }

    INetSharingEveryConnectionCollection* pCollection = nullptr;
    IUnknown* pEnumObject = nullptr;
    IEnumNetSharingEveryConnection* pEnum = nullptr;
    hr = m_pSharingManager->get_EnumEveryConnection(&pCollection);
    if (SUCCEEDED(hr)) {
        // Each step runs only if the previous one succeeded, and a null out-pointer counts as
        // E_UNEXPECTED.
        hr = pCollection != nullptr ? pCollection->get__NewEnum(&pEnumObject) : E_UNEXPECTED;
    }
    if (SUCCEEDED(hr)) {
        hr = pEnumObject != nullptr ? pEnumObject->QueryInterface(IID_IEnumNetSharingEveryConnection,
                                                                  reinterpret_cast<void**>(&pEnum))
                                    : E_UNEXPECTED;
    }
    if (SUCCEEDED(hr)) {
        hr = pEnum != nullptr ? FillTable(pEnum) : E_UNEXPECTED;
    }
    // These are released in reverse order of acquisition on every path; the table keeps no
    // reference to the enumerator.
    if (pEnum != nullptr) {
        pEnum->Release();
    }
    if (pEnumObject != nullptr) {
        pEnumObject->Release();
    }
    if (pCollection != nullptr) {
        pCollection->Release();
    }
    return hr;
}

HRESULT CIcsController::FillTable(IEnumNetSharingEveryConnection* pEnum) {
    VARIANT var;
    VariantInit(&var);

    // Counting pass. A failure leaves the count at 0, so that count and table always agree.
    m_nConnections = 0;
    HRESULT hr = S_OK;
    while (true) {
        VariantClear(&var);
        ULONG fetched = 0;
        hr = pEnum->Next(1, &var, &fetched);
        // S_FALSE means the enumerator is exhausted. With 3 connections, the loop counts 3 and
        // stops on the fourth Next.
        if (FAILED(hr) || hr == S_FALSE) {
            break;
        }
        ++m_nConnections;
    }
    VariantClear(&var);
    if (SUCCEEDED(hr)) {
        // This rewinds the enumerator so the filling pass sees the connections from the start.
        hr = pEnum->Reset();
    }
    if (FAILED(hr)) {
        m_nConnections = 0;
        return hr;
    }
    // With no connections, the table stays null and the count stays 0, which FindConnection treats
    // as nothing to find.
    if (m_nConnections == 0) {
        return S_OK;
    }

    m_pConnections = new (std::nothrow) CIcsConnectionEntry[static_cast<std::size_t>(m_nConnections)];
    if (m_pConnections == nullptr) {
        m_nConnections = 0;
        return E_OUTOFMEMORY;
    }

    // Filling pass. The enumerator may now yield fewer connections (the rest of the table stays unfilled and
    // is never shareable) or more (nothing is attached past the counted end).
    INetConnection* pConnection = nullptr;
    // The previous turn's connection is released at the top of each turn. Attach took its own
    // reference, so the entry keeps it alive.
    for (LONG i = 0;; ++i) {
        if (pConnection != nullptr) {
            pConnection->Release();
            pConnection = nullptr;
        }
        VariantClear(&var);
        ULONG fetched = 0;
        hr = pEnum->Next(1, &var, &fetched);
        if (FAILED(hr)) {
            break;
        }
        if (hr == S_FALSE) {
            hr = S_OK;
            break;
        }
        // If 3 were counted but a fourth appears, i is 3 here, and E_UNEXPECTED ends the pass as
        // Open's failure.
        if (i >= m_nConnections) {
            hr = E_UNEXPECTED;
            break;
        }
        // From here on a failure concerns this one connection: it is left out, unshareable, with the reason
        // kept for the window, and the others are read as usual.
        if ((var.vt != VT_UNKNOWN && var.vt != VT_DISPATCH) || var.punkVal == nullptr) {
            hr = E_UNEXPECTED;
        } else {
            hr = var.punkVal->QueryInterface(IID_INetConnection, reinterpret_cast<void**>(&pConnection));
            if (FAILED(hr)) {
                pConnection = nullptr;
            }
        }
        if (SUCCEEDED(hr)) {
            hr = m_pConnections[i].Attach(this, pConnection, i);
        }
        // S_FALSE from Attach (not LAN, or disconnected) is not a failure. Such an entry keeps
        // m_hrRead at S_OK and simply stays unshareable.
        if (FAILED(hr)) {
            m_pConnections[i].m_hrRead = hr;
            m_pConnections[i].m_bShareable = false;
            hr = S_OK;
        }
    }
    if (pConnection != nullptr) {
        pConnection->Release();
    }
    VariantClear(&var);
    // Returns S_OK after a normal end, the enumerator's own failure, or E_UNEXPECTED when more
    // connections appeared than were counted.
    return hr;
}

void CIcsController::Close() {
    if (m_pConnections != nullptr) {
        // The entries go last first, as the array's own destruction takes them.
        delete[] m_pConnections;
        m_pConnections = nullptr;
    }
    // The count is reset even when the table was already null, so count and pointer always agree.
    m_nConnections = 0;
    if (m_pSharingManager != nullptr) {
        m_pSharingManager->Release();
        m_pSharingManager = nullptr;
    }
}

HRESULT CIcsController::Refresh() {
    // Open refuses while a manager is held, so Close has to come first.
    Close();
    return Open();
}

HRESULT CIcsController::FindConnection(const GUID* pGuid, LONG& nIndex) {
    if (m_nConnections == 0 || m_pConnections == nullptr || pGuid == nullptr) {
        return E_INVALIDARG;
    }
    // E_INVALIDARG means nothing was found. The read failure of the first matching entry that has
    // one replaces it.
    HRESULT unreadable = E_INVALIDARG;
    for (LONG i = 0; i < m_nConnections; ++i) {
        const CIcsConnectionEntry& entry = m_pConnections[i];
        if (!IsEqualGUID(entry.m_Properties.guidId, *pGuid)) {
            continue;
        }
        if (entry.m_bShareable) {
            nIndex = i;
            return S_OK;
        }
        // The connection is there but could not be read: its own failure says more than "no such
        // connection" does. One whose properties were never read has no GUID to be found by.
        if (FAILED(entry.m_hrRead) && unreadable == E_INVALIDARG && !IsEqualGUID(*pGuid, GUID_NULL)) {
            unreadable = entry.m_hrRead;
        }
    }
    return unreadable;
}

HRESULT CIcsController::DisableAllSharing() {
    HRESULT result = S_OK;
    for (LONG i = 0; i < m_nConnections; ++i) {
        CIcsConnectionEntry& entry = m_pConnections[i];
        if (entry.m_bShareable) {
            // Only the first failure is kept; later entries are still switched off.
            if (const HRESULT hr = entry.DisableSharingIfEnabled(); FAILED(hr) && SUCCEEDED(result)) {
                result = hr;
            }
        }
    }
    return result;
}

HRESULT CIcsController::ShareConnection(REFGUID publicGuid, REFGUID privateGuid) {
    LONG nPublic = -1;
    LONG nPrivate = -1;
    HRESULT hr = FindConnection(&publicGuid, nPublic);
    if (FAILED(hr)) {
        return hr;
    }
    hr = FindConnection(&privateGuid, nPrivate);
    if (FAILED(hr)) {
        return hr;
    }
    // One connection cannot be both sides: enabling the private side would take the public one back, and the
    // call would report success for sharing that does not exist.
    if (nPublic == nPrivate) {
        return E_INVALIDARG;
    }
    CIcsConnectionEntry& publicEntry = m_pConnections[nPublic];
    CIcsConnectionEntry& privateEntry = m_pConnections[nPrivate];
    // These results are ignored. A failed read leaves the last known flags, and those decide
    // whether anything changes.
    publicEntry.UpdateSharingState();
    privateEntry.UpdateSharingState();
    if (publicEntry.m_bSharingEnabled && publicEntry.m_bPublic && privateEntry.m_bSharingEnabled &&
        privateEntry.m_bPrivate) {
        return S_OK;
    }

    // Its result is ignored; the two DisableSharingIfEnabled calls below read each side again and
    // report their own failure.
    DisableAllSharing();

    hr = publicEntry.DisableSharingIfEnabled();
    if (FAILED(hr)) {
        return hr;
    }
    // The public side is enabled before the private one, and each side's state is read again
    // afterwards so its flags match.
    hr = publicEntry.m_pConfiguration->EnableSharing(ICSSHARINGTYPE_PUBLIC);
    if (FAILED(hr)) {
        return hr;
    }
    publicEntry.UpdateSharingState();

    hr = privateEntry.DisableSharingIfEnabled();
    if (FAILED(hr)) {
        return hr;
    }
    // If this fails, the public side stays shared and this failure is returned.
    hr = privateEntry.m_pConfiguration->EnableSharing(ICSSHARINGTYPE_PRIVATE);
    if (SUCCEEDED(hr)) {
        privateEntry.UpdateSharingState();
    }
    return hr;
}

void CIcsController::SaveSharingState() {
    // Both are cleared first, so a table without sharing saves nothing. When several entries match
    // a side, the highest index is kept.
    m_nSavedPublic = -1;
    m_nSavedPrivate = -1;
    for (LONG i = 0; i < m_nConnections; ++i) {
        CIcsConnectionEntry& entry = m_pConnections[i];
        if (!entry.m_bShareable) {
            continue;
        }
        // The result is ignored; a failed read keeps the previous flags, and those decide what is
        // saved.
        entry.UpdateSharingState();
        if (entry.m_bSharingEnabled && entry.m_bPublic) {
            m_nSavedPublic = i;
        }
        if (entry.m_bSharingEnabled && entry.m_bPrivate) {
            m_nSavedPrivate = i;
        }
    }
}

void CIcsController::RestoreSide(LONG nIndex, SHARINGCONNECTIONTYPE type) {
    // The saved index belongs to the table of the moment of saving; the table may have changed since.
    if (nIndex >= m_nConnections || !m_pConnections[nIndex].m_bShareable) {
        return;
    }
    CIcsConnectionEntry& entry = m_pConnections[nIndex];
    // If reading or switching off fails, this side is left as it is.
    if (FAILED(entry.DisableSharingIfEnabled())) {
        return;
    }
    if (SUCCEEDED(entry.m_pConfiguration->EnableSharing(type))) {
        entry.UpdateSharingState();
    }
}

void CIcsController::RestoreSharingState() {
    DisableAllSharing();
    // Both sides must have been saved; with only one side saved, nothing is restored and all
    // sharing stays off.
    if (m_nSavedPublic >= 0 && m_nSavedPrivate >= 0) {
        RestoreSide(m_nSavedPublic, ICSSHARINGTYPE_PUBLIC);
        RestoreSide(m_nSavedPrivate, ICSSHARINGTYPE_PRIVATE);
    }
    // These are cleared after each restore, so a second call only switches sharing off.
    m_nSavedPublic = -1;
    m_nSavedPrivate = -1;
}

CIcsConnectionInfo* CIcsController::CreateConnectionInfo(LONG nIndex) const {
    if (nIndex < 0 || nIndex >= m_nConnections) {
        return nullptr;
    }
    const CIcsConnectionEntry& entry = m_pConnections[nIndex];
    auto* pInfo = new (std::nothrow) CIcsConnectionInfo();
    if (pInfo == nullptr) {
        return nullptr;
    }
    pInfo->m_Guid = entry.m_Properties.guidId;
    // An entry whose properties were never read has no name, so the snapshot's name stays empty.
    if (entry.m_Properties.pszwName != nullptr) {
        try {
            pInfo->m_strName = entry.m_Properties.pszwName;
        } catch (const std::bad_alloc&) {
            // The reference-counted snapshot is released rather than deleted, dropping the
            // reference it was created with.
            pInfo->Release();
            return nullptr;
        }
    }
    pInfo->m_bSharingEnabled = entry.m_bSharingEnabled;
    pInfo->m_bPublic = entry.m_bPublic;
    pInfo->m_bPrivate = entry.m_bPrivate;
    pInfo->m_bShareable = entry.m_bShareable;
    pInfo->m_hrRead = entry.m_hrRead;
    return pInfo;
}
