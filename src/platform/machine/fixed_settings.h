// The hotspot settings the machine fixes itself, which the window shows but cannot change. Only portable
// declarations live here.
#pragma once

#include "platform/win/types.h"

namespace pondwick::machine {

// Why the current machine sets the hotspot's client limit itself, one sentence for a tooltip; empty when the
// window sets it. May block on the first call, while the machine finds out what it has.
WString WhyClientLimitIsFixed();

} // namespace pondwick::machine
