// The sharing backend used when none is installed: the current machine's. Only the declaration lives here;
// the machine selection defines it.
#pragma once

#include "platform/sharing/backend.h"

#include <memory>

namespace pondwick::sharing {

std::unique_ptr<SharingBackend> CreateDefaultSharingBackend();

} // namespace pondwick::sharing
