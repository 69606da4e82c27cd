// The sharing of the system's Mobile Hotspot, which the system does itself from the connection its
// tethering manager was made from: no sharing manager is asked while it runs. Only Windows declarations live
// here.
#pragma once

#include "platform/sharing/backend.h"

#include <memory>

namespace pondwick::wlansvc {
class Backend;
}

namespace pondwick::sharing {

// The connections are two: the one the system shares (named as the system names its profile) and the
// hotspot's own side (the adapter the hotspot's status names). Sharing them is remembered here, and the
// system does the rest; any other connection is not found. `hotspot` must be the Mobile Hotspot's backend
// and outlive the result.
std::unique_ptr<SharingBackend> CreateMobileHotspotSharing(wlansvc::Backend& hotspot);

} // namespace pondwick::sharing
