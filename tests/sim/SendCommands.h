// Sends control requests to a simulated service hosted in the test, one after another.
#pragma once

#include "sim/wlan/CommandHandler.h"

#include <string>
#include <vector>

namespace pondwick::sim::testing {

// The reply of the last request.
inline std::string Send(WlanService& service, const std::vector<std::string>& requests) {
    std::string last;
    for (const std::string& request : requests) {
        last = HandleCommand(service, request);
    }
    return last;
}

} // namespace pondwick::sim::testing
