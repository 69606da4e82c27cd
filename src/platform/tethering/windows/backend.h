// The system's Mobile Hotspot as the wireless service behind the hosted-network calls: the program's code
// makes the calls it makes today, and they reach the tethering manager. One thread of its own, in a
// multithreaded apartment of the run time, makes every call to the system (never the window's thread), and
// looks at the hotspot's state and clients about once a second to send the same notifications the hosted
// network sends. Only Windows code lives here.
#pragma once

#include "platform/tethering/windows/runtime.h"
#include "platform/wlansvc/backend.h"

#include <memory>

namespace pondwick::tethering {

// The longest the backend waits for one operation of the system.
inline constexpr DWORD kOperationLimitMs = 30000;

// `source` must outlive the backend. `pollMs` is how often state and clients are looked at.
std::unique_ptr<wlansvc::Backend> CreateTetheringBackend(ActivationSource& source,
                                                         DWORD operationLimitMs = kOperationLimitMs,
                                                         DWORD pollMs = 1000);

// Whether `backend` was made by CreateTetheringBackend.
bool IsTetheringBackend(const wlansvc::Backend& backend);

} // namespace pondwick::tethering
