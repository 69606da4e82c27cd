// Reading back the tray icon in the system's notification area, for tests. Windows code lives here.
#include "platform/tray/testing.h"

#include "platform/tray/win32/impl.h"
#include "platform/tray/win32/testing.h"

namespace pondwick::tray::test {

namespace {
UINT CommandOf(Item item) {
    switch (item) {
    case Item::Start:
        return kStartCommand;
    case Item::Stop:
        return kStopCommand;
    case Item::Show:
        return kShowCommand;
    }
    return 0;
}
} // namespace

std::wstring IconText(const TrayIcon& tray) {
    return Access::Of(tray).painted;
}

std::wstring Tooltip(const TrayIcon& tray) {
    return Access::Of(tray).tooltip;
}

bool HasPicture(const TrayIcon& tray) {
    return Access::Of(tray).icon != nullptr;
}

int PictureSize(const TrayIcon& tray) {
    return Access::Of(tray).size;
}

bool ItemEnabled(const TrayIcon& tray, Item item) {
    return (GetMenuState(Access::Of(tray).menu, CommandOf(item), MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED)) ==
           0;
}

bool ChooseItem(TrayIcon& tray, Item item) {
    const bool enabled = ItemEnabled(tray, item);
    // What the menu's modal loop returns for a chosen item, handled as the icon's window handles it.
    Access::Of(tray).RunCommand(CommandOf(item));
    return enabled;
}

void Click(TrayIcon& tray) {
    // The shell's message for a click on an icon of version 4.
    SendMessageW(Access::Of(tray).window, kCallbackMessage, 0, MAKELPARAM(NIN_SELECT, kIconId));
}

} // namespace pondwick::tray::test

namespace pondwick::tray::test {

namespace {
NOTIFYICONDATAW Identity(const TrayIcon& tray) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = Access::Of(tray).window;
    data.uID = kIconId;
    return data;
}
} // namespace

bool ShellHasIcon(const TrayIcon& tray) {
    NOTIFYICONDATAW data = Identity(tray);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void RemoveFromShell(TrayIcon& tray) {
    NOTIFYICONDATAW data = Identity(tray);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

} // namespace pondwick::tray::test
