// An icon made from drawn pixels, for the framework's icons and the notification area's alike. Windows code
// lives here.
#pragma once

#include "platform/ui/win32/system_headers.h"

#include <cstdint>

namespace pondwick::ui::win32 {

// `pixels` holds size x size ARGB pixels (alpha in the top byte), rows top down. The caller owns the icon
// (DestroyIcon); null when the system could not make it.
HICON MakeIconFromPixels(const std::uint32_t* pixels, int size);

} // namespace pondwick::ui::win32
