// The protocol's text helpers under the wireless services' own names.
#pragma once

#include "platform/wlansvc/protocol/Text.h"

namespace pondwick::service {
using namespace wlansvc::protocol;
} // namespace pondwick::service
