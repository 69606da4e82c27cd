// The program's tray icon that the desktop shows now, for what has to speak through it: on Windows a
// notification is the balloon of this icon. Only portable code lives here; each edge keeps the icon.
#pragma once

#include <string>

namespace pondwick::tray {

// Whether one of the program's tray icons is shown now. Window thread.
bool AnyIconShown();
// TrayIcon::ShowBalloon of the icon shown last; false when none is shown.
bool ShowBalloonFromShownIcon(const std::wstring& title, const std::wstring& body);

} // namespace pondwick::tray
