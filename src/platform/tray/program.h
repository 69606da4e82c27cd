// The program's name and icon, as the desktop shows them in the notification area and beside the program's
// notifications. Read from the resource module the window reads (ui::SetResourceModule). Only portable code
// lives here.
#pragma once

#include "platform/ui/dialog_template.h"

namespace pondwick::tray {

// The product name of the version resource ("what the user knows the program as"), or null without one.
// Window thread only, as the resource module is.
const WCHAR* ProgramDisplayName();

// The program's file name without folder or extension, as its desktop entry and installed icon are named;
// empty without a version resource.
WString ProgramFileName();

// Of the module's icons, the one with the lowest id: the one Windows shows for an executable, and so the
// program's own. Null when the module has no icon.
const ui::IconResource* ProgramIcon();

} // namespace pondwick::tray
