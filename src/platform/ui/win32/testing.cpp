// Driving dialogs in tests through the system's own messages, and the modal hook that answers boxes and
// dialogs. Linked only into test programs. Windows code lives here.
#include "platform/ui/testing.h"

#include "platform/ui/message_box.h"
#include "platform/ui/win32/control_classes.h"
#include "platform/ui/win32/peer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace pondwick::ui::test {

namespace {

HWND DialogWindow(const CDialog& dialog) {
    return dialog.GetSafeHwnd();
}

// Runs one message through what the modal loop does with it, as if it had come from the user's input.
void Deliver(HWND dialog, MSG msg) {
    if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

CString ClassOf(HWND window) {
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

ControlKind KindOf(HWND window) {
    const CString name = ClassOf(window);
    for (ControlKind kind :
         {ControlKind::Static, ControlKind::Edit, ControlKind::Button, ControlKind::ComboBox,
          ControlKind::UpDown, ControlKind::Link, ControlKind::ListView}) {
        const char* expected = ControlClassName(kind);
        CString wide(expected, expected + std::strlen(expected));
        if (_wcsicmp(wide.c_str(), name.c_str()) == 0) {
            return kind;
        }
    }
    return ControlKind::Static;
}

CString TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    CString text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// What assistive tools read for a control: its own text (links without their markup), the name its template
// gives, or the text of the label before it.
CString PlainLinkText(const CString& markup) {
    CString plain;
    for (std::size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == L'<') {
            const std::size_t close = markup.find(L'>', i);
            if (close != CString::npos) {
                i = close;
                continue;
            }
        }
        plain += markup[i];
    }
    return plain;
}

CString StripMnemonics(const CString& text) {
    CString shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

} // namespace

void StartToolkit(const ResourceModule& resources) {
    static const bool started = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
        InitCommonControlsEx(&init);
        // Shown windows cost a window manager's round trips for every test; PONDWICK_SHOW_WINDOWS=1 shows
        // them.
        const char* show = std::getenv("PONDWICK_SHOW_WINDOWS");
        detail::KeepDialogsHidden(show == nullptr || *show == '\0' || *show == '0');
        return true;
    }();
    (void)started;
    SetResourceModule(&resources);
}

bool ProcessMessagesUntil(const std::function<bool()>& done, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Wakes for any message posted to this thread, from any thread.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
            if (root != nullptr && detail::DialogPeer::FromHwnd(root) != nullptr) {
                Deliver(root, msg);
            } else {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    return true;
}

bool HasEnded(const CDialog& dialog) {
    detail::DialogPeer* peer = detail::DialogPeer::FromHwnd(DialogWindow(dialog));
    return peer == nullptr || peer->Ended();
}

void PressKey(CDialog& dialog, Key key) {
    HWND window = DialogWindow(dialog);
    if (window == nullptr) {
        return;
    }
    HWND target = GetFocus();
    if (target == nullptr || (target != window && !IsChild(window, target))) {
        target = window;
    }
    WPARAM code = VK_RETURN;
    bool shift = false;
    switch (key) {
    case Key::Enter:
        code = VK_RETURN;
        break;
    case Key::Escape:
        code = VK_ESCAPE;
        break;
    case Key::Tab:
        code = VK_TAB;
        break;
    case Key::ShiftTab:
        code = VK_TAB;
        shift = true;
        break;
    case Key::F1:
        code = VK_F1;
        break;
    case Key::Up:
        code = VK_UP;
        break;
    case Key::Down:
        code = VK_DOWN;
        break;
    case Key::Menu:
        code = VK_APPS;
        break;
    case Key::ShiftF10:
        code = VK_F10;
        shift = true;
        break;
    }
    // The dialog reads Shift from the thread's keyboard state, which is held down around the key only.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE shiftBefore = keys[VK_SHIFT];
    if (shift) {
        keys[VK_SHIFT] |= 0x80;
        SetKeyboardState(keys);
    }
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(code), MAPVK_VK_TO_VSC);
    Deliver(window, MSG{target, WM_KEYDOWN, code, static_cast<LPARAM>(1 | (scan << 16)), 0, {}});
    if (code == VK_F1) {
        // The system's input queue, which these messages bypass, follows F1 with WM_KEYF1 to the focused
        // window; its default handling asks for help (WM_HELP), which goes up to the dialog.
        constexpr UINT kKeyF1 = 0x004D;
        Deliver(window, MSG{target, kKeyF1, 0, 0, 0, {}});
    }
    Deliver(window, MSG{target, WM_KEYUP, code, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)), 0, {}});
    if (shift) {
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shiftBefore;
        SetKeyboardState(keys);
    }
}

void ClickLink(CWnd& link) {
    HWND window = link.GetSafeHwnd();
    if (window == nullptr) {
        return;
    }
    // The first point of the control's middle line that lies on a link, pressed and released there.
    RECT client{};
    GetClientRect(window, &client);
    for (int y : {client.bottom / 2, client.bottom / 3, 2 * client.bottom / 3}) {
        for (int x = 0; x < client.right; ++x) {
            LHITTESTINFO hit{};
            hit.pt = POINT{x, y};
            if (SendMessageW(window, LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) != 0) {
                SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
                return;
            }
        }
    }
}

void ClickButton(CWnd& button) {
    HWND window = button.GetSafeHwnd();
    // A disabled button takes no click; an enabled one tells its dialog.
    if (window != nullptr && IsWindowEnabled(window)) {
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
    }
}

void ClickArrow(CWnd& upDown, Arrow arrow) {
    HWND window = upDown.GetSafeHwnd();
    if (window == nullptr || !IsWindowEnabled(window)) {
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    const int x = client.right / 2;
    const int y = arrow == Arrow::Up ? client.bottom / 4 : (3 * client.bottom) / 4;
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void TypeText(CWnd& edit, const CString& text) {
    HWND window = edit.GetSafeHwnd();
    if (window != nullptr) {
        // Replacing the selection keeps to the field's limit, as typing and pasting do.
        SendMessageW(window, EM_SETSEL, 0, -1);
        SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

bool PressAccessibly(CWnd& control) {
    // The system's accessibility objects of a link or a button press it as a click does; a disabled control
    // offers no press.
    HWND window = control.GetSafeHwnd();
    if (window == nullptr || !IsWindowEnabled(window)) {
        return false;
    }
    switch (KindOf(window)) {
    case ControlKind::Link:
        ClickLink(control);
        return true;
    case ControlKind::Button:
        ClickButton(control);
        return true;
    default:
        return false;
    }
}

bool ShowsHorizontalScrollBar(CWnd& list) {
    HWND window = list.GetSafeHwnd();
    if (window == nullptr) {
        return false;
    }
    // The list view lays out its columns and scroll bars when it next paints.
    UpdateWindow(window);
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    return GetScrollBarInfo(window, OBJID_HSCROLL, &info) != FALSE &&
           (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
}

Cursor CurrentCursor() {
    const HCURSOR cursor = GetCursor();
    return cursor != nullptr && cursor == LoadCursorW(nullptr, IDC_WAIT) ? Cursor::Wait : Cursor::Arrow;
}

std::vector<ControlInfo> Controls(const CDialog& dialog) {
    std::vector<ControlInfo> controls;
    HWND window = DialogWindow(dialog);
    if (window == nullptr) {
        return controls;
    }
    const DialogTemplate* table = FindDialogTemplate(dialog.GetTemplateId());
    CString lastLabel;
    std::size_t index = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ControlInfo info{};
        info.id = GetDlgCtrlID(child);
        info.kind = KindOf(child);
        info.text = TextOf(child);
        RECT bounds{};
        GetWindowRect(child, &bounds);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
        info.bounds = bounds;
        info.style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        // The dialog manager draws a template's border as a sunken client edge and drops WS_BORDER; read
        // back, it is the border the template asked for.
        if ((GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0) {
            info.style |= WS_BORDER;
        }
        info.visible = (info.style & WS_VISIBLE) != 0;
        info.enabled = IsWindowEnabled(child) != FALSE;
        const ControlTemplate* entry =
            table != nullptr && index < table->controls.size() ? &table->controls[index] : nullptr;
        const bool named = entry != nullptr && entry->accessibleName != nullptr;
        // Texts and links are read by what they show, so that an indicator reads "ON", not its label; the
        // template's name describes them.
        if (info.kind == ControlKind::Static) {
            info.accessibleName = StripMnemonics(info.text);
        } else if (info.kind == ControlKind::Link) {
            info.accessibleName = PlainLinkText(info.text);
        } else if (named) {
            info.accessibleName = entry->accessibleName;
        } else if (info.kind == ControlKind::Button) {
            info.accessibleName = StripMnemonics(info.text);
        } else {
            info.accessibleName = lastLabel;
        }
        if (named && (info.kind == ControlKind::Static || info.kind == ControlKind::Link)) {
            info.accessibleDescription = entry->accessibleName;
        }
        if (info.kind == ControlKind::Static && info.id == IDC_STATIC) {
            lastLabel = StripMnemonics(info.text);
        }
        controls.push_back(info);
    }
    return controls;
}

std::vector<int> TabOrder(const CDialog& dialog) {
    std::vector<int> order;
    HWND window = DialogWindow(dialog);
    if (window == nullptr) {
        return order;
    }
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    for (HWND each = first; each != nullptr;) {
        order.push_back(GetDlgCtrlID(each));
        each = GetNextDlgTabItem(window, each, FALSE);
        if (each == first || order.size() > 256) {
            break;
        }
    }
    return order;
}

int FocusedControlId(const CDialog& dialog) {
    HWND window = DialogWindow(dialog);
    HWND focus = GetFocus();
    if (window == nullptr || focus == nullptr || !IsChild(window, focus)) {
        return 0;
    }
    // A control made of windows of its own (a combo box's edit) counts as the control.
    while (GetParent(focus) != window) {
        focus = GetParent(focus);
    }
    return GetDlgCtrlID(focus);
}

CString WindowTitle(const CDialog& dialog) {
    HWND window = DialogWindow(dialog);
    return window != nullptr ? TextOf(window) : CString();
}

CString AccessibleName(const CDialog& dialog) {
    return WindowTitle(dialog);
}

Metrics DialogMetrics(const CDialog& dialog) {
    HWND window = DialogWindow(dialog);
    if (window == nullptr) {
        return {};
    }
    RECT client{};
    GetClientRect(window, &client);
    RECT units{0, 0, 4, 8};
    MapDialogRect(window, &units);
    return {client.right, client.bottom, units.right, units.bottom};
}

std::vector<CString> WindowMenuItems(const CDialog& dialog) {
    std::vector<CString> items;
    HWND window = DialogWindow(dialog);
    HMENU menu = window != nullptr ? GetSystemMenu(window, FALSE) : nullptr;
    if (menu == nullptr) {
        return items;
    }
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        WCHAR text[128] = {};
        info.dwTypeData = text;
        info.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back((info.fType & MFT_SEPARATOR) != 0 ? CString(L"-") : CString(text));
    }
    return items;
}

bool ChooseWindowMenuItem(CDialog& dialog, const CString& text) {
    HWND window = DialogWindow(dialog);
    HMENU menu = window != nullptr ? GetSystemMenu(window, FALSE) : nullptr;
    if (menu == nullptr) {
        return false;
    }
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        WCHAR label[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), label, 128, MF_BYPOSITION);
        const UINT id = GetMenuItemID(menu, i);
        if (text == label && id != static_cast<UINT>(-1)) {
            // What the menu does when the user chooses the item.
            SendMessageW(window, WM_SYSCOMMAND, id, 0);
            return true;
        }
    }
    return false;
}

std::vector<int> IconSizes(HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return {};
    }
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) {
        DeleteObject(info.hbmMask);
    }
    return {bitmap.bmWidth};
}

} // namespace pondwick::ui::test
