// A start after a crash of the service (or of the machine), and the clean-up the service manager runs
// after any end of the service, remove what the run before left: its hostapd and dnsmasq, its nftables
// table, the forwarding flags and address it changed, and an interface it took from NetworkManager.
#pragma once

#include "hostd/Config.h"

namespace pondwick::hostd {

// Logs each removal. False when something recorded could not be removed (a program of ours that does not
// end, a table still loaded, an interface NetworkManager did not take back, a record that stays); a
// process that is not ours is left alone and is no failure. Blocks, each step for a bounded time.
bool RemoveLeftovers(const Config& config);

// `pondwick-hostd --clean-up`: RemoveLeftovers within the stop limits, unless a running service holds the
// runtime folder. Never creates the folder, and never touches the service's socket. The exit status.
int CleanUp(const Config& config);

} // namespace pondwick::hostd
