// The size an icon is loaded at for the screen's dots per inch. Windows code lives here.
#pragma once

#include "platform/ui/win32/system_headers.h"

namespace pondwick::ui::win32 {

// The system's dots per inch (96 at 100 %), as the program sees them with the awareness its manifest asks
// for; 96 when unknown.
UINT SystemDpi();
// An icon size given as at 96 dots per inch, at `dpi`: the system's small or large icon size for that DPI
// when the size is the small (16) or large (32) one, else scaled in proportion.
int IconSizeForDpi(int size, UINT dpi);

} // namespace pondwick::ui::win32
