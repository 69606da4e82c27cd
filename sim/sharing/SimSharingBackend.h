// The sharing backend of the simulated machine: every call reads and changes the shared state file.
#pragma once

#include "platform/sharing/backend.h"

#include <memory>

namespace pondwick::sim {

// A connection may share on one side at a time, and each side is held by at most one connection. Enabling a
// side that another connection holds is refused with kSideTaken and changes nothing; enabling a connection
// on the side it already holds succeeds; enabling it on the other side moves it there.
inline constexpr HRESULT kSideTaken = HRESULT_FROM_WIN32(183); // ERROR_ALREADY_EXISTS

// The state file lives in SimDirectory(), looked up on every call so that tests can point
// PONDWICK_SIM_DIR elsewhere.
std::unique_ptr<sharing::SharingBackend> CreateSimSharingBackend();

} // namespace pondwick::sim
