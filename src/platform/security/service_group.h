// Whether the machine's hotspot service turns the current user away for not being in the group it serves.
// Only portable declarations live here.
#pragma once

#include "platform/win/types.h"

namespace pondwick::security {

// True when the machine's hotspot service serves only root and the members of one group, and the current
// user is not one of them; `group` then receives that group's name, or stays empty when the service does not
// show it. False on machines whose service has no such rule, and when the service serves us or does not
// answer. Blocks (it asks the service).
bool IsRefusedByServiceGroup(WString& group);

} // namespace pondwick::security
