// The tray icon in the system's notification area (Shell_NotifyIcon), with a hidden window of its own for the
// shell's callbacks. Windows code lives here.
#include "platform/tray/program.h"
#include "platform/tray/shown_icon.h"
#include "platform/tray/tray_text.h"
#include "platform/tray/win32/impl.h"
#include "platform/ui/win32/pixel_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <shellapi.h>
#include <vector>
#include <windowsx.h>

namespace pondwick::tray {

namespace {

const wchar_t kWindowClass[] = L"PondwickTrayIconWindow";

TrayIcon::Impl* g_lastShown = nullptr; // window thread only

// Sent to every top-level window when the taskbar is made again (Explorer restarted): the icons it showed
// are gone and each program adds its own again.
UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

template <std::size_t N>
void CopyText(wchar_t (&field)[N], const std::wstring& text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.data(), length);
    field[length] = L'\0';
}

NOTIFYICONDATAW IconData(const TrayIcon::Impl& impl, UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = impl.window;
    data.uID = kIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = impl.icon;
    CopyText(data.szTip, impl.tooltip);
    return data;
}

// The shell may not be there yet (early in a session): the icon is added when the taskbar says it is made.
void Add(TrayIcon::Impl& impl) {
    NOTIFYICONDATAW data = IconData(impl, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    if (Shell_NotifyIconW(NIM_ADD, &data) == FALSE) {
        return;
    }
    impl.added = true;
    // Clicks and keys then arrive as NIN_SELECT, NIN_KEYSELECT and WM_CONTEXTMENU with the anchor point.
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
}

void Remove(TrayIcon::Impl& impl) {
    if (impl.added) {
        NOTIFYICONDATAW data = IconData(impl, 0);
        Shell_NotifyIconW(NIM_DELETE, &data);
        impl.added = false;
    }
}

bool Balloon(TrayIcon::Impl& impl, const std::wstring& title, const std::wstring& body) {
    if (!impl.added) {
        return false;
    }
    NOTIFYICONDATAW data = IconData(impl, NIF_INFO);
    CopyText(data.szInfoTitle, title);
    CopyText(data.szInfo, body);
    // The icon's own picture beside the text.
    data.dwInfoFlags = NIIF_USER;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void ShowMenu(TrayIcon::Impl& impl, int x, int y) {
    // The documented pairing: without the foreground the menu would not close when the user clicks elsewhere,
    // and the message after it lets the next click reach its target at once.
    SetForegroundWindow(impl.window);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const auto command = static_cast<UINT>(TrackPopupMenuEx(
        impl.menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | align, x, y, impl.window, nullptr));
    PostMessageW(impl.window, WM_NULL, 0, 0);
    if (command != 0) {
        impl.RunCommand(command);
    }
}

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* impl = reinterpret_cast<TrayIcon::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (impl != nullptr && message == kCallbackMessage) {
        switch (LOWORD(lParam)) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
            impl->RunCommand(kShowCommand);
            break;
        case WM_CONTEXTMENU:
            ShowMenu(*impl, GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam));
            break;
        default:
            break;
        }
        return 0;
    }
    if (impl != nullptr && message != 0 && message == TaskbarCreatedMessage()) {
        impl->added = false;
        if (impl->shown) {
            Add(*impl);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Not a message-only window: those receive no broadcasts, and the taskbar's arrives by broadcast.
HWND MakeWindow(TrayIcon::Impl& impl) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = TrayWindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass); // fails harmlessly when an earlier icon registered it
    HWND window =
        CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, &impl);
    // An elevated program (the hosted network asks for administrators) receives nothing from the
    // unelevated shell unless it lets the taskbar's message through. Bound at run time: Windows 7 and later.
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    if (HMODULE user = GetModuleHandleW(L"user32.dll"); window != nullptr && user != nullptr) {
        if (auto filter = reinterpret_cast<Filter>(
                reinterpret_cast<void (*)()>(GetProcAddress(user, "ChangeWindowMessageFilterEx")));
            filter != nullptr) {
            filter(window, TaskbarCreatedMessage(), 1 /* MSGFLT_ALLOW */, nullptr);
        }
    }
    return window;
}

// The program's icon at the small icon size, grey while off.
std::vector<std::uint32_t> ProgramPixels(int size, bool on) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    const ui::IconResource* icon = ProgramIcon();
    if (icon == nullptr) {
        return out;
    }
    // The smallest shipped size at least as large, scaled down; else the largest.
    int source = *std::max_element(icon->sizes.begin(), icon->sizes.end());
    for (int each : icon->sizes) {
        if (each >= size && each < source) {
            source = each;
        }
    }
    std::vector<std::uint32_t> drawn(static_cast<std::size_t>(source) * static_cast<std::size_t>(source));
    icon->draw(source, drawn.data());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t pixel = drawn[static_cast<std::size_t>(y * source / size) * source +
                                              static_cast<std::size_t>(x * source / size)];
            const std::uint32_t grey =
                (((pixel >> 16) & 0xFF) * 30 + ((pixel >> 8) & 0xFF) * 59 + (pixel & 0xFF) * 11) / 100;
            out[static_cast<std::size_t>(y) * size + x] =
                on ? pixel : (pixel & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
        }
    }
    return out;
}

// The badge in the lower right corner: a capsule, green while on and dark grey while off, with the text in
// white. The system draws the text into a mask of its own; its coverage blends the white over the capsule.
void PaintBadge(std::vector<std::uint32_t>& pixels, int size, const std::wstring& text, bool on) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size; // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP mask = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT font =
        CreateFontW(-std::max(7, size * 9 / 16), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    if (dc != nullptr && mask != nullptr && bits != nullptr && font != nullptr) {
        const HGDIOBJ oldBitmap = SelectObject(dc, mask);
        const HGDIOBJ oldFont = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const int height = size * 5 / 8;
        const int width = std::min(size, std::max(height, static_cast<int>(extent.cx) + 2));
        RECT badge{size - width, size - height, size, size};
        std::memset(bits, 0, static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &badge,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        GdiFlush();
        const std::uint32_t colour = on ? 0xFF1B7F2Au : 0xFF444444u;
        const double radius = height / 2.0;
        const double top = size - height, left = size - width;
        const auto* coverage = static_cast<const std::uint32_t*>(bits);
        for (int y = size - height; y < size; ++y) {
            for (int x = size - width; x < size; ++x) {
                const double cx = std::clamp(x + 0.5, left + radius, size - radius);
                const double cy = top + radius;
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius) {
                    continue;
                }
                const std::uint32_t white = (coverage[static_cast<std::size_t>(y) * size + x] >> 8) & 0xFF;
                const auto blend = [white](std::uint32_t channel) {
                    return (channel * (255 - white) + 255 * white) / 255;
                };
                pixels[static_cast<std::size_t>(y) * size + x] =
                    0xFF000000u | (blend((colour >> 16) & 0xFF) << 16) | (blend((colour >> 8) & 0xFF) << 8) |
                    blend(colour & 0xFF);
            }
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
    }
    if (font != nullptr) {
        DeleteObject(font);
    }
    if (mask != nullptr) {
        DeleteObject(mask);
    }
    if (dc != nullptr) {
        DeleteDC(dc);
    }
}

HICON MakeIcon(const std::vector<std::uint32_t>& pixels, int size) {
    return pondwick::ui::win32::MakeIconFromPixels(pixels.data(), size);
}

std::wstring ProgramName() {
    if (const WCHAR* name = ProgramDisplayName(); name != nullptr) {
        return name;
    }
    return ProgramFileName();
}

} // namespace

void TrayIcon::Impl::RunCommand(UINT command) {
    if ((GetMenuState(menu, command, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED)) != 0) {
        return;
    }
    // A copy: the action may end this icon.
    std::function<void()> action;
    switch (command) {
    case kStartCommand:
        action = actions.start;
        break;
    case kStopCommand:
        action = actions.stop;
        break;
    case kShowCommand:
        action = actions.show;
        break;
    default:
        break;
    }
    if (action) {
        action();
    }
}

bool TrayIcon::Available() {
    // Every Windows desktop has one; where the shell is not running yet the icon is added when it starts.
    return true;
}

TrayIcon::TrayIcon(Actions actions) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.actions = std::move(actions);
    impl.window = MakeWindow(impl);
    impl.menu = CreatePopupMenu();
    if (impl.menu != nullptr) {
        AppendMenuW(impl.menu, MF_STRING, kStartCommand, L"&Start");
        AppendMenuW(impl.menu, MF_STRING, kStopCommand, L"S&top");
        AppendMenuW(impl.menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(impl.menu, MF_STRING, kShowCommand, L"S&how");
        SetMenuDefaultItem(impl.menu, kShowCommand, FALSE);
    }
    SetState(false, 0);
}

TrayIcon::~TrayIcon() {
    Impl& impl = *m_impl;
    if (g_lastShown == &impl) {
        g_lastShown = nullptr;
    }
    Remove(impl);
    if (impl.window != nullptr) {
        DestroyWindow(impl.window);
    }
    if (impl.menu != nullptr) {
        DestroyMenu(impl.menu);
    }
    if (impl.icon != nullptr) {
        DestroyIcon(impl.icon);
    }
}

void TrayIcon::SetState(bool on, int devices) {
    Impl& impl = *m_impl;
    const int size = GetSystemMetrics(SM_CXSMICON);
    impl.size = size;
    std::vector<std::uint32_t> pixels = ProgramPixels(size, on);
    impl.painted = size < kFullBadgeSize ? CompactBadgeText(on, devices) : BadgeText(on, devices);
    if (!impl.painted.empty()) {
        PaintBadge(pixels, size, impl.painted, on);
    }
    HICON previous = impl.icon;
    impl.icon = MakeIcon(pixels, size);
    impl.tooltip = TooltipText(ProgramName(), on, devices);
    if (impl.added) {
        NOTIFYICONDATAW data = IconData(impl, NIF_ICON | NIF_TIP | NIF_SHOWTIP);
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }
    // The shell keeps its own copy of what it shows.
    if (previous != nullptr) {
        DestroyIcon(previous);
    }
}

void TrayIcon::SetActionsEnabled(bool canStart, bool canStop) {
    EnableMenuItem(m_impl->menu, kStartCommand, MF_BYCOMMAND | (canStart ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(m_impl->menu, kStopCommand, MF_BYCOMMAND | (canStop ? MF_ENABLED : MF_GRAYED));
}

void TrayIcon::Show() {
    Impl& impl = *m_impl;
    impl.shown = true;
    g_lastShown = &impl;
    if (!impl.added) {
        Add(impl);
    }
}

void TrayIcon::Hide() {
    Impl& impl = *m_impl;
    impl.shown = false;
    if (g_lastShown == &impl) {
        g_lastShown = nullptr;
    }
    Remove(impl);
}

bool TrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& body) {
    return Balloon(*m_impl, title, body);
}

bool AnyIconShown() {
    return g_lastShown != nullptr && g_lastShown->added;
}

bool ShowBalloonFromShownIcon(const std::wstring& title, const std::wstring& body) {
    return g_lastShown != nullptr && Balloon(*g_lastShown, title, body);
}

} // namespace pondwick::tray
