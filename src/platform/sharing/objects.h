// The sharing objects' entry points inside the facility: making the manager and freeing properties blocks.
// Only portable code lives here.
#pragma once

#include "platform/sharing/netcon.h"

namespace pondwick::sharing {

// The manager's class factory: a new manager, asked for `iid`.
HRESULT CreateSharingManager(REFIID iid, void** object);

// The export "NcFreeNetconProperties" of the network-connections module: frees a block from GetProperties,
// strings included. Null does nothing.
void FreeNetconProperties(NETCON_PROPERTIES* properties);

} // namespace pondwick::sharing
