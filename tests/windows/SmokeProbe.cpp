// Watches the real Pondwick.exe from beside it, as a user would: waits for the window "Brisleaf", checks that
// it holds every control of template 102 in template order, saves a picture of it, presses Start with a name
// and a key typed in, answers and reports the error boxes that come, and closes the window.
// Usage: pondwick-smoke-probe OUTPUT.png. Exit code 0 when every check passed.
#include "PngFile.h"
#include "platform/ui/win32/control_classes.h"
#include "res/Templates.h"
#include "res/resource.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

void Fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    ++g_failures;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::wstring TextOf(HWND window) {
    WCHAR text[512] = {};
    // Across processes the window's own text is read by message.
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        nullptr);
    return text;
}

std::wstring ClassOf(HWND window) {
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

struct BoxSearch {
    HWND owner;
    HWND box;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<BoxSearch*>(lParam);
    if (window != search->owner && GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

struct MainSearch {
    const wchar_t* title;
    HWND window;
};

// The program's own dialog: the one of that title that no other window owns (its boxes may carry the title
// too).
BOOL CALLBACK FindMainDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<MainSearch*>(lParam);
    if (ClassOf(window) == L"#32770" && TextOf(window) == search->title &&
        GetWindow(window, GW_OWNER) == nullptr) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for the window to show. A box the program shows while it sets the window up (a cause at start-up,
// which comes before the window is shown) is reported and answered, as a user would.
HWND WaitForWindow(const wchar_t* title, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        MainSearch main{title, nullptr};
        EnumWindows(&FindMainDialog, reinterpret_cast<LPARAM>(&main));
        if (main.window != nullptr && IsWindowVisible(main.window)) {
            return main.window;
        }
        if (main.window != nullptr) {
            BoxSearch search{main.window, nullptr};
            EnumWindows(&FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
            if (search.box != nullptr) {
                std::printf("box before the window: \"%s\"\n",
                            Narrow(TextOf(GetDlgItem(search.box, 0xFFFF))).c_str());
                PostMessageW(search.box, WM_COMMAND, IDOK, 0);
                Sleep(300);
                continue;
            }
        }
        Sleep(50);
    }
    return nullptr;
}

// The box the program shows over its window (a visible window it owns), if one comes within the limit.
HWND WaitForBox(HWND owner, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        BoxSearch search{owner, nullptr};
        EnumWindows(&FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
        if (search.box != nullptr) {
            return search.box;
        }
        Sleep(50);
    }
    return nullptr;
}

void CheckControls(HWND window) {
    const pondwick::ui::DialogTemplate* table = nullptr;
    for (const auto& dialog : pondwick::res::DialogTemplates()) {
        if (dialog.id == IDD_PONDWICK_DIALOG) {
            table = &dialog;
        }
    }
    if (table == nullptr) {
        Fail("template 102 missing from the tables");
        return;
    }
    std::size_t index = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        const std::wstring className = ClassOf(child);
        std::printf("control %d %s \"%s\"%s\n", id, Narrow(className).c_str(), Narrow(TextOf(child)).c_str(),
                    (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0 ? "" : " (hidden)");
        if (index >= table->controls.size()) {
            Fail("more controls than template 102 has");
            continue;
        }
        const pondwick::ui::ControlTemplate& expected = table->controls[index++];
        const char* expectedClass = pondwick::ui::ControlClassName(expected.kind);
        const std::wstring wideClass(expectedClass, expectedClass + std::strlen(expectedClass));
        if (id != expected.id || _wcsicmp(className.c_str(), wideClass.c_str()) != 0) {
            Fail("a control differs from template 102 (id or class)");
        }
    }
    if (index != table->controls.size()) {
        Fail("fewer controls than template 102 has");
    }
}

bool SaveWindowPicture(HWND window, const char* path) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    SelectObject(memory, old);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pondwick::test::WritePng(path, width, height, pixels);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    HWND window = WaitForWindow(L"Brisleaf", 60000);
    if (window == nullptr) {
        Fail("no window \"Brisleaf\" within 60 s");
        return 1;
    }
    std::printf("window \"Brisleaf\" shown\n");
    // A box at start-up comes before the window is usable; report and answer it.
    while (HWND box = WaitForBox(window, 1500)) {
        std::printf("box at start-up: \"%s\"\n", Narrow(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        Sleep(300);
    }
    CheckControls(window);
    Sleep(500);
    if (!SaveWindowPicture(window, argv[1])) {
        Fail("cannot save the picture");
    }

    SendMessageTimeoutW(GetDlgItem(window, IDC_EDIT_SSID), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(L"Brisleaf Smoke"), SMTO_ABORTIFHUNG, 2000, nullptr);
    SendMessageTimeoutW(GetDlgItem(window, IDC_EDIT_KEY), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(L"smoke-key-1234"), SMTO_ABORTIFHUNG, 2000, nullptr);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_BTN_START, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_BTN_START)));
    // The emulator's hosted network either refuses the start, which the program reports in its own box, or
    // takes it, which the window shows as started (Stop usable). Either way the program answers.
    HWND box = nullptr;
    bool started = false;
    for (int waited = 0; waited < 10000 && box == nullptr && !started; waited += 100) {
        box = WaitForBox(window, 50);
        started = box == nullptr && IsWindowEnabled(GetDlgItem(window, IDC_BTN_STOP)) &&
                  !IsWindowEnabled(GetDlgItem(window, IDC_BTN_START));
        if (box == nullptr && !started) {
            Sleep(50);
        }
    }
    if (box != nullptr) {
        std::printf("box after Start: \"%s\"\n", Narrow(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    } else if (started) {
        std::printf("started: the emulator's hosted network took the start\n");
    } else {
        Fail("Start showed neither an error box nor the started state");
    }
    Sleep(500);
    if (!IsWindow(window)) {
        Fail("the window went away after the error box");
        return 1;
    }
    // Closes as the user does, with the close box.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int waited = 0; waited < 20000 && IsWindow(window); waited += 50) {
        Sleep(50);
    }
    if (IsWindow(window)) {
        Fail("the window did not close");
    }
    std::printf("%s\n", g_failures == 0 ? "smoke checks passed" : "smoke checks FAILED");
    return g_failures == 0 ? 0 : 1;
}
