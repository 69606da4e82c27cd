// The client list's context menu: kick or block the device of the row (right button, the menu key or
// Shift+F10), each written to the activity log.
#pragma once

#include "extras/DeviceActions.h"
#include "platform/ui/controls.h"

#include <functional>

namespace pondwick::extras {

// Item ids of the menu.
inline constexpr UINT kKickItem = 1;
inline constexpr UINT kBlockItem = 2;
inline constexpr UINT kReasonItem = 3;

using ActivityLog = std::function<void(const CString& line)>;

// The activity line of an action on a device ("Device "MAC" was kicked"), or of its failure.
CString DeviceActionLine(const CString& mac, UINT item, DWORD error);

// Window thread only.
class DeviceMenu {
public:
    DeviceMenu(CListCtrl& list, CWnd& owner, const DeviceActions& actions, ActivityLog log);
    // WM_CONTEXTMENU: true when it was the list's, whether or not a row was there to act on. Blocks while the
    // menu is open and while the machine acts.
    bool OnContextMenu(HWND window, LPARAM point);

private:
    CListCtrl& m_list;
    CWnd& m_owner;
    const DeviceActions& m_actions;
    ActivityLog m_log;
};

} // namespace pondwick::extras
