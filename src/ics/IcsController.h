// The ICS manager: a table of the machine's network connections over the sharing manager, and the few
// sharing operations the hotspot needs. Every operation, Create and Destroy included, runs on the window
// thread; the controller has no lock.
#pragma once

#include "ics/IcsConnectionEntry.h"
#include "ics/IcsConnectionInfo.h"
#include "platform/sharing/netcon.h"

class CIcsController {
public:
    CIcsController(const CIcsController&) = delete;
    CIcsController& operator=(const CIcsController&) = delete;

    // Loads netshell, starts the thread's apartment and opens a new controller. On S_OK the caller owns it
    // through `pController`; on any other result nothing is made and nothing stays loaded or started.
    static HRESULT Create(CIcsController*& pController);
    // Closes and deletes the controller, then undoes what Create did. A null pointer leaves everything as it
    // is.
    static void Destroy(CIcsController*& pController);

    // Creates the sharing manager and fills the table. E_UNEXPECTED when already open, or when sharing is not
    // installed; otherwise S_OK or the first failure of the manager or its enumeration (the table keeps what
    // was filled). A connection that cannot be read fails nothing: its entry is left unshareable and keeps
    // the failure, which its snapshot shows, so that one odd adapter does not take sharing away from the
    // others.
    HRESULT Open();
    // Destroys the table and releases the sharing manager.
    void Close();
    // Close, then Open; the result is Open's.
    HRESULT Refresh();

    // The index of the first shareable entry with this GUID. When there is none: the failure that kept a
    // connection with this GUID from being read, or else E_INVALIDARG.
    HRESULT FindConnection(const GUID* pGuid, LONG& nIndex);
    // Shares `publicGuid` with `privateGuid` after switching every other sharing off; S_OK without any change
    // when that pair already shares so. E_INVALIDARG, with no change, when either names no shareable
    // connection or both name the same one; a connection that could not be read gives its read failure.
    HRESULT ShareConnection(REFGUID publicGuid, REFGUID privateGuid);
    // Switches sharing off on every shareable connection, going on past a failure: S_OK when none is left
    // shared, otherwise the first failure (a connection whose sharing could not be read or switched off).
    HRESULT DisableAllSharing();
    // These two swallow every error.
    void SaveSharingState();
    void RestoreSharingState();

    LONG GetConnectionCount() const { return m_nConnections; }
    // A new snapshot of entry `nIndex` with one reference for the caller; null when it cannot be allocated or
    // the index is outside the table.
    CIcsConnectionInfo* CreateConnectionInfo(LONG nIndex) const;

private:
    friend class CIcsConnectionEntry;

    CIcsController() = default;
    ~CIcsController();

    HRESULT FillTable(IEnumNetSharingEveryConnection* pEnum);
    void RestoreSide(LONG nIndex, SHARINGCONNECTIONTYPE type);

    INetSharingManager* m_pSharingManager = nullptr; // owned reference; null while closed
    CIcsConnectionEntry* m_pConnections = nullptr;   // one array of m_nConnections entries; null when empty
    bool m_bSharingInstalled = false;
    LONG m_nConnections = 0;
    LONG m_nSavedPublic = -1;
    LONG m_nSavedPrivate = -1;
};
