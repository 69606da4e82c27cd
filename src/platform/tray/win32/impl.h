// The tray icon on the system's notification area, shared by the edge and its testing accessors. Windows code
// lives here.
#pragma once

#include "platform/tray/tray.h"

#include <string>
#include <windows.h>
// Needs the kinds the line above declares.
#include <shellapi.h>

namespace pondwick::tray {

// The menu's commands, as TrackPopupMenu returns them.
enum : UINT { kStartCommand = 1, kStopCommand, kShowCommand };
// What the shell sends the icon's window on clicks and keys, and its id there.
inline constexpr UINT kCallbackMessage = WM_APP + 0x54;
inline constexpr UINT kIconId = 1;

struct TrayIcon::Impl {
    Actions actions;
    HWND window = nullptr; // hidden; receives the shell's callbacks and its restart broadcast
    HMENU menu = nullptr;
    HICON icon = nullptr; // ours; the shell keeps a copy of what it shows
    bool shown = false;   // asked for by Show
    bool added = false;   // the shell has it now
    std::wstring painted; // the text last painted on the icon
    int size = 0;         // of the icon, in pixels
    std::wstring tooltip;

    // Runs the menu command as a click on its item does: nothing when the item is disabled. The action may
    // end this icon; nothing of it is touched afterwards.
    void RunCommand(UINT command);
};

struct Access {
    static TrayIcon::Impl& Of(const TrayIcon& tray) { return *tray.m_impl; }
};

} // namespace pondwick::tray
