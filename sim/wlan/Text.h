// The protocol's text helpers under the simulated service's own names.
#pragma once

#include "platform/wlansvc/protocol/Text.h"

namespace pondwick::sim {
using namespace wlansvc::protocol;
} // namespace pondwick::sim
