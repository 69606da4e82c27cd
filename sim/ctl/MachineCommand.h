// The control command's verbs for the simulated machine itself.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pondwick::sim {

// "machine" shows the settings; "machine administrator yes|no" and "machine version MAJOR.MINOR" change
// them. Returns the exit status: 0, 1 when the settings cannot be saved, 2 for a usage error.
int RunMachineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace pondwick::sim
