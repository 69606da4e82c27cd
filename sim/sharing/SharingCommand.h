// The control command of the simulated sharing service: lists the machine's connections and their sharing,
// changes the connections, and arms faults.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pondwick::sim {

// `args` are the words after "sharing". Returns 0 on success, 1 when the state could not be read or the
// change was refused, 2 for a usage error (the usage goes to `err`).
int RunSharingCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace pondwick::sim
