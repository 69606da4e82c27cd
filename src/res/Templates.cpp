// The dialog templates, in dialog units, in template order (which is also the tab order).
#include "res/Templates.h"

#include "res/resource.h"

namespace pondwick::res {

namespace {

using ui::ControlKind;
using ui::ControlTemplate;

// Labels are right-aligned so each ends beside the field at x 72 that it names; WS_GROUP makes
// each label open a new keyboard group, which splits the form into one group per row.
constexpr DWORD kLabel = SS_RIGHT | WS_GROUP;
// The single-line edit style of these templates: bordered, reached by Tab, and scrolling sideways
// so text wider than the box can still be typed. The key field adds ES_PASSWORD to it.
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

const ControlTemplate kAboutControls[] = {
    {IDC_STATIC, ControlKind::Static, nullptr, 14, 14, 21, 20, SS_ICON, IDR_MAINFRAME},
    {IDC_STATIC, ControlKind::Static, TEXT("Pondwick, Version 1.0"), 42, 14, 114, 8, SS_NOPREFIX},
    {IDC_STATIC, ControlKind::Static, TEXT("(C) 2026 Marrowby"), 42, 26, 114, 8, SS_NOPREFIX},
    {IDOK, ControlKind::Button, TEXT("OK"), 113, 41, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

// Rows share one grid: labels run from x 7 to 67, fields start at 72, and the right edge sits at
// 234, 7 units inside the 241-wide box (72 + 162 for the edits; the combo ends at 72 + 138 = 210,
// and the 21-wide refresh button starts at 213). The up-down starts at 104 = 72 + 32, right after
// its edit, because UDS_AUTOBUDDY takes the previous control in template order as its buddy and
// UDS_SETBUDDYINT writes the number there; moving either entry breaks that pairing. The combo's
// height of 30 includes its dropped-down list.
const ControlTemplate kMainControls[] = {
    {IDC_STATIC, ControlKind::Static, TEXT("Network Name:"), 7, 10, 60, 8, kLabel},
    {IDC_EDIT_SSID, ControlKind::Edit, nullptr, 72, 7, 162, 14, kEdit},
    {IDC_STATIC, ControlKind::Static, TEXT("Password:"), 7, 26, 60, 8, kLabel},
    {IDC_EDIT_KEY, ControlKind::Edit, nullptr, 72, 24, 162, 14, kEdit | ES_PASSWORD},
    {IDC_LINK_SHOW_PASSWORD, ControlKind::Link, TEXT("<a>Show Password</a>"), 72, 42, 60, 11, WS_TABSTOP},
    {IDC_LINK_CLEAR_FIELDS, ControlKind::Link, TEXT("<a>Clear Fields</a>"), 189, 42, 45, 11, WS_TABSTOP},
    {IDC_STATIC, ControlKind::Static, TEXT("Internet Source:"), 7, 58, 60, 8, kLabel},
    {IDC_COMBO_SOURCE, ControlKind::ComboBox, nullptr, 72, 56, 138, 30,
     CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {IDC_BTN_REFRESH, ControlKind::Button, nullptr, 213, 55, 21, 15, BS_ICON | WS_TABSTOP, 0,
     TEXT("Refresh Internet sources")},
    {IDC_STATIC, ControlKind::Static, TEXT("Max Clients:"), 7, 75, 60, 8, kLabel},
    {IDC_EDIT_MAX_CLIENTS, ControlKind::Edit, nullptr, 72, 73, 32, 14, kEdit},
    {IDC_SPIN_MAX_CLIENTS, ControlKind::UpDown, nullptr, 104, 73, 11, 14,
     WS_GROUP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 0, TEXT("Max Clients:")},
    {IDC_STATIC, ControlKind::Static, TEXT("Router Status:"), 130, 75, 78, 8, kLabel},
    {IDC_STATIC_ON_OFF, ControlKind::Static, TEXT("OFF"), 213, 75, 21, 8, SS_CENTER | WS_GROUP, 0,
     TEXT("Router Status:")},
    {IDC_BTN_START, ControlKind::Button, TEXT("Start Pondwick"), 7, 93, 110, 14, WS_TABSTOP},
    {IDC_BTN_STOP, ControlKind::Button, TEXT("Stop Pondwick"), 124, 92, 110, 14, WS_TABSTOP},
    {IDC_STATIC, ControlKind::Static, TEXT("Clients:"), 7, 115, 25, 8, SS_LEFT | WS_GROUP},
    {IDC_LIST_CLIENTS, ControlKind::ListView, nullptr, 7, 128, 227, 97,
     WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, 0, TEXT("Clients:")},
    {IDC_STATIC_STATUS, ControlKind::Static, TEXT(""), 82, 115, 152, 8, SS_RIGHT | WS_GROUP},
};

// The blocked devices, with their names where the history knows them.
const ControlTemplate kBlockedControls[] = {
    {IDC_LIST_DEVICES, ControlKind::ListView, nullptr, 7, 7, 226, 104,
     WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, 0, TEXT("Blocked devices")},
    {IDC_BTN_UNBLOCK, ControlKind::Button, TEXT("&Unblock"), 127, 117, 50, 14, WS_GROUP | WS_TABSTOP},
    {IDCANCEL, ControlKind::Button, TEXT("Close"), 183, 117, 50, 14, WS_TABSTOP},
};

// Every device that has joined, with what is known of it.
const ControlTemplate kHistoryControls[] = {
    {IDC_LIST_DEVICES, ControlKind::ListView, nullptr, 7, 7, 446, 124,
     WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, 0, TEXT("Devices seen")},
    {IDC_BTN_RENAME, ControlKind::Button, TEXT("&Rename..."), 7, 137, 50, 14, WS_GROUP | WS_TABSTOP},
    {IDC_BTN_FORGET, ControlKind::Button, TEXT("&Forget"), 61, 137, 50, 14, WS_TABSTOP},
    {IDC_BTN_CLEAR, ControlKind::Button, TEXT("C&lear..."), 115, 137, 50, 14, WS_TABSTOP},
    {IDCANCEL, ControlKind::Button, TEXT("Close"), 403, 137, 50, 14, WS_TABSTOP},
};

// The user's own name for a device.
const ControlTemplate kRenameControls[] = {
    {IDC_STATIC, ControlKind::Static, TEXT("&Name:"), 7, 9, 30, 8, SS_RIGHT | WS_GROUP},
    {IDC_EDIT_LABEL, ControlKind::Edit, nullptr, 40, 7, 153, 14, kEdit},
    {IDOK, ControlKind::Button, TEXT("OK"), 89, 41, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, ControlKind::Button, TEXT("Cancel"), 143, 41, 50, 14, WS_TABSTOP},
};

// The network's QR code, with its name and key in text while the box is open.
const ControlTemplate kQrControls[] = {
    {IDC_STATIC_QR, ControlKind::Static, nullptr, 7, 7, 200, 186, SS_BITMAP, 0,
     TEXT("QR code of the network")},
    {IDC_STATIC_QR_TEXT, ControlKind::Static, nullptr, 7, 197, 200, 18, SS_LEFT | SS_NOPREFIX},
    {IDOK, ControlKind::Button, TEXT("Close"), 157, 219, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

// Each entry gives the id, caption, position and size in dialog units, styles, extended styles,
// font face and point size, and the control array. DS_SETFONT makes the face and size apply. Only
// the main window is visible on creation, resizable through WS_THICKFRAME, minimizable, and given
// a taskbar button by WS_EX_APPWINDOW; the other five use fixed modal frames.
const ui::DialogTemplate kDialogs[] = {
    {IDD_ABOUTBOX, TEXT("About Pondwick"), 0, 0, 170, 62,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 0, TEXT("MS Shell Dlg"),
     8, kAboutControls},
    {IDD_PONDWICK_DIALOG, TEXT("Brisleaf"), 0, 0, 241, 232,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_SETFONT |
         DS_FIXEDSYS,
     WS_EX_APPWINDOW, TEXT("MS Shell Dlg"), 8, kMainControls},
    {IDD_BLOCKED_DEVICES, TEXT("Blocked Devices"), 0, 0, 240, 138,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 0, TEXT("MS Shell Dlg"),
     8, kBlockedControls},
    {IDD_DEVICE_HISTORY, TEXT("Device History"), 0, 0, 460, 158,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 0, TEXT("MS Shell Dlg"),
     8, kHistoryControls},
    {IDD_RENAME_DEVICE, TEXT("Rename Device"), 0, 0, 200, 62,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 0, TEXT("MS Shell Dlg"),
     8, kRenameControls},
    {IDD_QR_CODE, TEXT("Join by QR Code"), 0, 0, 214, 240,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS, 0, TEXT("MS Shell Dlg"),
     8, kQrControls},
};

} // namespace

// The span covers all six entries of kDialogs in the order above. It refers to static storage, so
// it stays valid for the whole run.
std::span<const ui::DialogTemplate> DialogTemplates() {
    return kDialogs;
}

} // namespace pondwick::res
