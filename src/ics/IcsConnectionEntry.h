// One entry of the ICS manager's connection table: a connection, its properties and, for a shareable one,
// its sharing configuration and sharing state as last read.
#pragma once

#include "platform/sharing/netcon.h"

class CIcsController;

class CIcsConnectionEntry {
public:
    CIcsConnectionEntry() = default;
    CIcsConnectionEntry(const CIcsConnectionEntry&) = delete;
    CIcsConnectionEntry& operator=(const CIcsConnectionEntry&) = delete;
    // Frees the name copies, then releases the configuration, then the connection.
    ~CIcsConnectionEntry();

    // Fills the entry from `pConnection`, taking a reference of its own. S_FALSE for a connection that cannot
    // be shared (not a LAN connection, or disconnected); E_UNEXPECTED when the entry is already filled;
    // E_INVALIDARG for a null owner or connection; otherwise the first failure.
    HRESULT Attach(CIcsController* pOwner, INetConnection* pConnection, LONG nIndex);
    // Reads whether and on which side the connection shares; a failed read leaves the flags as they were.
    HRESULT UpdateSharingState();
    // S_FALSE when sharing was not enabled; otherwise the result of switching it off.
    HRESULT DisableSharingIfEnabled();

private:
    friend class CIcsController;

    CIcsController* m_pOwner = nullptr;
    INetConnection* m_pConnection = nullptr;              // owned reference
    INetSharingConfiguration* m_pConfiguration = nullptr; // owned reference; shareable entries only
    LONG m_nIndex = 0;
    bool m_bSharingEnabled = false;
    bool m_bPublic = false;
    bool m_bPrivate = false;
    bool m_bShareable = false;
    // The failure that left the connection unreadable, and so out of every sharing operation; S_OK otherwise.
    HRESULT m_hrRead = S_OK;
    NETCON_PROPERTIES m_Properties{}; // the two strings are the entry's own copies
};
