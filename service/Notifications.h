// The notification records a wireless service sends when its hosted network changes state and when a client
// joins or leaves, as the program's notification handler reads them.
#pragma once

#include "platform/wlansvc/backend.h"

namespace pondwick::service {

wlansvc::Notification StateChange(DWORD oldState, DWORD newState, DWORD reason);
wlansvc::Notification PeerChange(const BYTE mac[6], DWORD oldAuth, DWORD newAuth, DWORD reason);

} // namespace pondwick::service
