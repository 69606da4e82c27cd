// The `netsh` console tool: the two commands the program runs against the wireless service.
#pragma once

#include "tools/common/HostedNetworkControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pondwick::tools {

// `connect` is called only for a known command, so that a usage error needs no service. Returns the exit
// code.
int RunNetsh(const std::vector<std::string>& arguments,
             const std::function<std::unique_ptr<HostedNetworkControl>(std::string& error)>& connect,
             std::string& out, std::string& err);

} // namespace pondwick::tools
