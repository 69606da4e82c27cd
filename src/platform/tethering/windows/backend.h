// The system's Mobile Hotspot as the wireless service behind the hosted-network calls: the program's code
// makes the calls it makes today, and they reach the tethering manager. One thread of its own, in a
// multithreaded apartment of the run time, makes every call to the system (never the window's thread), and
// looks at the hotspot's state and clients about once a second to send the same notifications the hosted
// network sends. Only Windows code lives here.
#pragma once

#include "platform/tethering/windows/runtime.h"
#include "platform/wlansvc/backend.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace pondwick::tethering {

// The longest the backend waits for one operation of the system.
inline constexpr DWORD kOperationLimitMs = 30000;

// `source` must outlive the backend. `pollMs` is how often state and clients are looked at.
std::unique_ptr<wlansvc::Backend> CreateTetheringBackend(ActivationSource& source,
                                                         DWORD operationLimitMs = kOperationLimitMs,
                                                         DWORD pollMs = 1000);

// Whether `backend` was made by CreateTetheringBackend.
bool IsTetheringBackend(const wlansvc::Backend& backend);

// The adapter the Mobile Hotspot's status names (the hosted network's IP device): the hotspot's own side of
// the sharing, which the system does itself. Ours, not the system's.
inline constexpr GUID kMobileHotspotAdapter = {
    0x5d0f6a2e, 0x81c4, 0x4b7e, {0x9a, 0x31, 0x6c, 0x0e, 0x2f, 0x44, 0xb8, 0x17}};

// The name of the connection the system's Mobile Hotspot shares: the profile its manager was made from, which
// the system chose. ERROR_INVALID_PARAMETER for a backend not made by CreateTetheringBackend; the opening's
// failure when the manager cannot be opened (ERROR_NETWORK_UNREACHABLE with nothing to share). Blocks.
DWORD QuerySharedConnection(wlansvc::Backend& backend, std::wstring& name);

// One client of the hotspot as the system told it at the backend's last look.
struct SeenClient {
    std::array<BYTE, 6> mac{};
    std::vector<std::array<BYTE, 4>> addresses; // IPv4, first byte first, when the system gives them
    std::vector<std::wstring> hostNames;        // domain names, in the system's order
};
// The clients of the last look (about once a second while the hotspot runs); empty for a backend not made by
// CreateTetheringBackend. Any thread.
std::vector<SeenClient> LastSeenClients(wlansvc::Backend& backend);

} // namespace pondwick::tethering
