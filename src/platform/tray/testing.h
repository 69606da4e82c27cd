// What tests read back from a tray icon and how they use its menu as a user would. Only portable code lives
// here; never linked into the program.
#pragma once

#include "platform/tray/tray.h"

#include <string>

namespace pondwick::tray::test {

// The text last painted on the icon's picture.
std::wstring IconText(const TrayIcon& tray);
std::wstring Tooltip(const TrayIcon& tray);
// Whether the icon has a picture at all, and its size in pixels.
bool HasPicture(const TrayIcon& tray);
int PictureSize(const TrayIcon& tray);

enum class Item { Start, Stop, Show };
bool ItemEnabled(const TrayIcon& tray, Item item);
// Chooses the menu's item as the user would: false, and nothing happens, when it is disabled.
bool ChooseItem(TrayIcon& tray, Item item);
// A click on the icon itself.
void Click(TrayIcon& tray);

} // namespace pondwick::tray::test
