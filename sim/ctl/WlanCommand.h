// The wireless part of the control command: everything but "sharing".
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pondwick::sim {

// `args` excludes the program name. Returns the exit status: 0 done, 1 the service refused or could not be
// reached, 2 a usage error.
int RunWlanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
void PrintUsage(std::ostream& out);

} // namespace pondwick::sim
