// What the main window offers beyond its own design (device usage, the device menu, history, alerts, the
// tray), hooked in at a few places. The program installs one; a window without it is the designed window.
#pragma once

#include "platform/ui/types.h"

class CWlanDevice;

// Every call comes on the window thread.
class CWindowExtras {
public:
    virtual ~CWindowExtras() = default;

    // The window has finished its initialisation and made its client list's columns.
    virtual void OnInitialized() = 0;
    // The refresh timer's tick, after the window's own refresh of the rows.
    virtual void OnTimer() = 0;
    // A device's row has been added, or is about to be removed.
    virtual void OnStationJoined(CWlanDevice& device) = 0;
    virtual void OnStationLeft(const CWlanDevice& device) = 0;
    // A window-menu command the window does not know; true when it was one of the extras'.
    virtual bool OnSysCommand(UINT id) = 0;
    // WM_NOTIFY from a control the window does not know; true when it was one of the extras'.
    virtual bool OnNotify(const NMHDR& header) = 0;
    // WM_CONTEXTMENU; true when a menu was shown.
    virtual bool OnContextMenu(HWND window, LPARAM point) = 0;
    // The window is asked to close (the close box, the window menu's Close, Alt+F4): true when the extras
    // keep it running hidden instead. Escape still ends the program, as designed: the way out that always
    // works.
    virtual bool HideInsteadOfClosing() = 0;
};
