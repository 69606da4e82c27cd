// Where the simulated environment keeps its socket and state files, and the identities every part of it
// agrees on.
#pragma once

#include "platform/win/guid.h"

#include <string>

namespace pondwick::sim {

// The folder for the service's socket and the state files: $PONDWICK_SIM_DIR when set; otherwise
// $XDG_RUNTIME_DIR/pondwick-sim, or /tmp/pondwick-sim-<uid> when that is unset. Created with mode 0700 when
// missing; an existing folder that belongs to another user or is open to others is refused (empty result).
std::string SimDirectory();

// The IP device GUID of the hosted network's virtual adapter on a fresh simulated machine. The wireless
// service reports it, and the sharing service lists the adapter under it.
inline constexpr GUID kHostedAdapterGuid{
    0x7A3B9C21, 0x5E4D, 0x4F60, {0x9A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};

} // namespace pondwick::sim
