// The control command's verbs for the simulated machine itself.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pondwick::sim {

// "machine" shows the settings; "machine administrator yes|no", "machine version MAJOR.MINOR" and "machine
// acp 1252|65001" change them. Returns the exit status: 0, 1 when the settings cannot be saved, 2 for a usage
// error.
int RunMachineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace pondwick::sim
