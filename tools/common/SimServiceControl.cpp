// FIXME: talk to the simulated wireless service once its client library is in the tree.
#include "tools/common/HostedNetworkControl.h"

namespace pondwick::tools {

std::unique_ptr<HostedNetworkControl> ConnectToSimulatedService(std::string& error) {
    error = "The simulated wireless service is not running.";
    return nullptr;
}

} // namespace pondwick::tools
