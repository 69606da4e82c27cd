// Icon files (.ico) from the icons the program draws in code.
#pragma once

#include "platform/ui/dialog_template.h"

#include <string>

namespace pondwick::win32res {

// Every size the icon ships in, largest first, each as a 32-bit image with its mask, as the system's icon
// loader reads them.
std::string EncodeIcon(const ui::IconResource& icon);

} // namespace pondwick::win32res
