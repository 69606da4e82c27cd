// Finding and starting the simulated wireless service, and the simulation's names for the protocol client
// that the program's backends, the control command and the console tools use to reach it.
#pragma once

#include "platform/wlansvc/protocol/ServiceClient.h"
#include "platform/wlansvc/protocol/Text.h"

#include <string>
#include <string_view>

namespace pondwick::sim {

using namespace wlansvc::protocol;
using SimClient = wlansvc::protocol::ServiceClient;

// The socket's path inside the simulated environment's folder; empty when the folder is unusable.
std::string ServiceSocketPath();

// A service started by EnsureServiceRunning is given `--ready-fd=<n>`: it writes one byte to that descriptor
// once it serves, and closes it.
inline constexpr std::string_view kReadyFdArgument = "--ready-fd=";
inline constexpr int kReadyFd = 3;

// Makes sure a service answers on the socket, starting `pondwick-simd` when none does: the one next to the
// running program, then the one of the build, then the first on PATH. A lock file in the folder keeps two
// starters from racing. Returns true when the service answers; otherwise `error` says why. Blocks.
bool EnsureServiceRunning(std::string& error);

// After SHUTDOWN: waits until the service process has let go of the folder, so that a new one can start at
// once. Returns false when it still holds it after `timeoutMs`. Blocks.
bool WaitForServiceExit(int timeoutMs);

} // namespace pondwick::sim
