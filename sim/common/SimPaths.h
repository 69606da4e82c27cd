// Where the simulated environment keeps its socket and state files, and the identities every part of it
// agrees on.
#pragma once

#include "platform/win/guid.h"
#include "service/StateFile.h"

#include <string>

namespace pondwick::sim {

// The folder for the service's socket and the state files: $PONDWICK_SIM_DIR when set; otherwise
// $XDG_RUNTIME_DIR/pondwick-sim, or /tmp/pondwick-sim-<uid> when that is unset. Created with mode 0700 when
// missing; an existing folder that belongs to another user or is open to others is refused (empty result).
std::string SimDirectory();

// The IP device GUID of the hosted network's virtual adapter on a fresh simulated machine. The wireless
// service reports it, and the sharing service lists the adapter under it.
using service::kHostedAdapterGuid;

} // namespace pondwick::sim
