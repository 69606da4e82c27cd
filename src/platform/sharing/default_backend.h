// The platform's choice of sharing backend when none is installed. Only the declaration lives here; each
// platform's file under its own folder makes the choice.
#pragma once

#include "platform/sharing/backend.h"

#include <memory>

namespace pondwick::sharing {

std::unique_ptr<SharingBackend> CreateDefaultSharingBackend();

} // namespace pondwick::sharing
