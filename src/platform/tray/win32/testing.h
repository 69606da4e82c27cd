// What Windows tests ask the shell about a tray icon, beside testing.h. Windows code lives here.
#pragma once

#include "platform/tray/tray.h"

namespace pondwick::tray::test {

// Whether the shell's notification area holds the icon now (it accepts a change to it).
bool ShellHasIcon(const TrayIcon& tray);
// Takes the icon out of the shell behind the icon's back, as a restart of the shell does.
void RemoveFromShell(TrayIcon& tray);

} // namespace pondwick::tray::test
