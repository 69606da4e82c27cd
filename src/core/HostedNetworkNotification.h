// One event of the hosted network on its way from the wireless service's thread to the window thread.
#pragma once

#include "core/RefObject.h"

// The kinds are fixed values shared with the window's dispatch: 5 is not used.
inline constexpr DWORD HNN_STARTED = 1;
inline constexpr DWORD HNN_STOPPED = 2;
inline constexpr DWORD HNN_STATION_JOIN = 3;
inline constexpr DWORD HNN_STATION_LEAVE = 4;
inline constexpr DWORD HNN_NOT_AVAILABLE = 6;
inline constexpr DWORD HNN_AVAILABLE = 7;

// Never changed after it is made, so any thread may read it without a lock.
class CHostedNetworkNotification final : public CRefObject {
public:
    // Takes a reference of its own to `object` (which may be null) and releases it when destroyed.
    CHostedNetworkNotification(DWORD kind, CRefObject* object);
    ~CHostedNetworkNotification() override;

    const DWORD m_nKind;
    CRefObject* const m_pObject;
};
