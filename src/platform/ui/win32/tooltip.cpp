// A control's tooltip on Windows: a tooltip window of the common controls, owned by the control's dialog so
// that it ends with it. Windows code lives here.
#include "platform/ui/tooltip.h"

#include "platform/ui/win32/system_headers.h"

namespace {

// A disabled control receives no mouse messages: its dialog does. One tool on the control covers it while
// enabled, one on its rectangle of the dialog while disabled.
constexpr UINT_PTR kDisabledToolBase = 0x7000;

// The common controls refuse the newest record's size unless the program asked for their version 6 in its
// manifest; the size without the last field serves every version and holds all that is used here.
const UINT kToolInfoSize = TTTOOLINFOW_V2_SIZE;

struct Found {
    HWND control;
    HWND tooltip;
};

BOOL CALLBACK FindTooltip(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<Found*>(context);
    WCHAR className[64];
    if (GetClassNameW(window, className, 64) == 0 ||
        CompareStringOrdinal(className, -1, TOOLTIPS_CLASSW, -1, TRUE) != CSTR_EQUAL) {
        return TRUE;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = kToolInfoSize;
    tool.hwnd = GetParent(found->control);
    tool.uId = reinterpret_cast<UINT_PTR>(found->control);
    if (SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE) {
        found->tooltip = window;
        return FALSE;
    }
    return TRUE;
}

// The tooltip window SetControlToolTip made for `control`, or null.
HWND TooltipOf(HWND control) {
    Found found{control, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(control, nullptr), FindTooltip,
                      reinterpret_cast<LPARAM>(&found));
    return found.tooltip;
}

TTTOOLINFOW ToolOnControl(HWND control, LPCWSTR text) {
    TTTOOLINFOW tool{};
    tool.cbSize = kToolInfoSize;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<LPWSTR>(text);
    return tool;
}

TTTOOLINFOW ToolOnRectangle(HWND control, LPCWSTR text) {
    TTTOOLINFOW tool{};
    tool.cbSize = kToolInfoSize;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = kDisabledToolBase + static_cast<UINT_PTR>(GetDlgCtrlID(control));
    GetWindowRect(control, &tool.rect);
    MapWindowPoints(nullptr, tool.hwnd, reinterpret_cast<POINT*>(&tool.rect), 2);
    tool.lpszText = const_cast<LPWSTR>(text);
    return tool;
}

} // namespace

void SetControlToolTip(CWnd& control, LPCWSTR text) {
    const HWND window = control.GetSafeHwnd();
    if (window == nullptr || GetParent(window) == nullptr) {
        return;
    }
    const bool remove = text == nullptr || *text == 0;
    HWND tooltip = TooltipOf(window);
    if (tooltip != nullptr) {
        TTTOOLINFOW onControl = ToolOnControl(window, text);
        TTTOOLINFOW onRectangle = ToolOnRectangle(window, text);
        if (remove) {
            SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&onControl));
            SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&onRectangle));
            DestroyWindow(tooltip);
            return;
        }
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&onControl));
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&onRectangle));
        return;
    }
    if (remove) {
        return;
    }
    // Owned by the dialog, which destroys it with itself.
    tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetParent(window),
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tooltip == nullptr) {
        return;
    }
    // A sentence wraps rather than running across the screen.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
    TTTOOLINFOW onControl = ToolOnControl(window, text);
    TTTOOLINFOW onRectangle = ToolOnRectangle(window, text);
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onControl));
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onRectangle));
}

CString GetControlToolTip(CWnd& control) {
    const HWND window = control.GetSafeHwnd();
    const HWND tooltip = window != nullptr ? TooltipOf(window) : nullptr;
    if (tooltip == nullptr) {
        return {};
    }
    WCHAR text[512] = {};
    TTTOOLINFOW tool = ToolOnControl(window, nullptr);
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return CString(text);
}
