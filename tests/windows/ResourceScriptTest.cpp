// The resources compiled into a Windows program from the written resource script agree with the tables the
// script was written from: the dialogs as the system builds them, the icons, the string, the manifest and the
// version.
#include "platform/ui/testing.h"
#include "platform/ui/win32/control_classes.h"
#include "platform/ui/win32/icon_size.h"
#include "res/Icons.h"
#include "res/Resources.h"
#include "res/resource.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace test = pondwick::ui::test;

// Each test starts the toolkit on the module's tables first, so the dialogs and resource lookups
// below run against them.
class ResourceScriptTest : public ::testing::Test {
protected:
    void SetUp() override { test::StartToolkit(pondwick::res::Module()); }
};

TEST_F(ResourceScriptTest, DialogsAreMadeFromTheProgramsOwnTemplatesAsTheTablesSay) {
    HMODULE self = GetModuleHandleW(nullptr);
    for (const auto& table : pondwick::res::Module().dialogs) {
        SCOPED_TRACE(table.id);
        // The program's own resource, not the framework's fallback built from the table.
        ASSERT_NE(FindResourceW(self, MAKEINTRESOURCEW(table.id), MAKEINTRESOURCEW(5)), nullptr);
        CDialog dialog(table.id);
        // The checks run inside the modal loop while the dialog is up, as the system built it from
        // the resource.
        test::RunModal(dialog, [&] {
            EXPECT_EQ(test::WindowTitle(dialog), CString(table.caption));
            const DWORD style = static_cast<DWORD>(GetWindowLongW(dialog.GetSafeHwnd(), GWL_STYLE));
            // Only these frame bits are compared, so other bits set on the live window do not fail
            // the test.
            const DWORD kept = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_MODALFRAME;
            EXPECT_EQ(style & kept, table.style & kept);
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(dialog.GetSafeHwnd(), GWL_EXSTYLE)) & WS_EX_APPWINDOW,
                      table.exStyle & WS_EX_APPWINDOW);
            const auto controls = test::Controls(dialog);
            ASSERT_EQ(controls.size(), table.controls.size());
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const auto& expected = table.controls[i];
                SCOPED_TRACE(expected.id);
                EXPECT_EQ(controls[i].id, expected.id);
                EXPECT_EQ(controls[i].kind, expected.kind);
                // Every bit of the table is there, but for the frame and scroll bar that edits, lists and
                // combo boxes take over into styles of their own; a control may add bits of its own.
                const DWORD taken = WS_BORDER | WS_VSCROLL;
                // This is a subset test: every table bit plus WS_CHILD, minus border and vertical
                // scroll, must be set, and extra bits are allowed. An edit listed as WS_TABSTOP |
                // WS_BORDER need only show WS_CHILD | WS_TABSTOP.
                EXPECT_EQ(controls[i].style & ((expected.style | WS_CHILD) & ~taken),
                          (expected.style | WS_CHILD) & ~taken);
                // An icon static's text is not compared with the window text, and neither is a
                // control whose table text is null.
                if (expected.text != nullptr && (expected.style & SS_TYPEMASK) != SS_ICON) {
                    EXPECT_EQ(controls[i].text, CString(expected.text));
                }
                // A closed drop-down list, an up-down beside its buddy, the buddy it narrows and an icon (at
                // the system's icon size) take sizes of their own.
                const bool nextIsUpDown = i + 1 < controls.size() &&
                                          table.controls[i + 1].kind == pondwick::ui::ControlKind::UpDown;
                // These controls still get their id, kind and style checks, and their text check
                // where it applies, but they skip the position check.
                if (expected.kind == pondwick::ui::ControlKind::ComboBox ||
                    expected.kind == pondwick::ui::ControlKind::UpDown || nextIsUpDown ||
                    (expected.style & SS_TYPEMASK) == SS_ICON) {
                    continue;
                }
                // The dialog manager maps the position and the size each on its own.
                RECT place{expected.x, expected.y, expected.cx, expected.cy};
                // The RECT carries x, y, cx and cy, and the mapping turns each into pixels on its
                // own. Right and bottom therefore come out as width and height, which is why they
                // are compared with differences of the live bounds.
                MapDialogRect(dialog.GetSafeHwnd(), &place);
                EXPECT_EQ(controls[i].bounds.left, place.left);
                EXPECT_EQ(controls[i].bounds.top, place.top);
                EXPECT_EQ(controls[i].bounds.right - controls[i].bounds.left, place.right);
                EXPECT_EQ(controls[i].bounds.bottom - controls[i].bounds.top, place.bottom);
            }
        });
    }
}

// The sizes of an icon group as its directory lists them, with their colour depths.
std::vector<std::pair<int, int>> GroupEntries(UINT id) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(self, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    // A missing group gives an empty list, which fails the size comparison for any icon that lists
    // sizes.
    if (resource == nullptr) {
        return {};
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(self, resource)));
    // The group directory is a six-byte header with its entry count little-endian at offset 4,
    // followed by 14-byte entries. A width byte of 0 stands for 256, and bytes 6 and 7 hold the
    // bit count.
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<std::pair<int, int>> entries;
    for (int i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 14 * i;
        entries.emplace_back(entry[0] == 0 ? 256 : entry[0], entry[6] | (entry[7] << 8));
    }
    return entries;
}

TEST_F(ResourceScriptTest, IconsShipEverySizeAt32Bits) {
    for (const auto& icon : pondwick::res::Module().icons) {
        SCOPED_TRACE(icon.id);
        const auto entries = GroupEntries(icon.id);
        // The directory must have as many entries as the table lists sizes, and each entry must be
        // one of the listed sizes at 32 bits.
        ASSERT_EQ(entries.size(), icon.sizes.size());
        for (const auto& [size, bits] : entries) {
            EXPECT_NE(std::find(icon.sizes.begin(), icon.sizes.end(), size), icon.sizes.end()) << size;
            EXPECT_EQ(bits, 32);
        }
    }
    EXPECT_EQ(GroupEntries(IDR_MAINFRAME).size(), 9u);
    EXPECT_EQ(GroupEntries(IDI_REFRESH).size(), 5u);
    // The loaded icon is the program's own resource at the size asked for, as at 100 %, on this screen.
    HICON refresh = LoadImageW(AfxGetResourceHandle(), IDI_REFRESH, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
    // Asked for at 16 pixels, the loaded icon must carry exactly one size, scaled to the system
    // DPI: 24 at 144 DPI.
    const int expected = pondwick::ui::win32::IconSizeForDpi(16, pondwick::ui::win32::SystemDpi());
    EXPECT_EQ(test::IconSizes(refresh), std::vector<int>{expected});
    // A second identical request must return the very same handle.
    EXPECT_EQ(LoadImageW(AfxGetResourceHandle(), IDI_REFRESH, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR), refresh);
}

// The cases scale by dpi over 96: 16 at 144 gives 16 * 144 / 96 = 24, and 20 at 144 gives 30. A
// dpi of 0 leaves the size as it is at 96.
TEST_F(ResourceScriptTest, IconsAreAskedForAtTheSizeOfTheScreensDpi) {
    static const struct {
        int size;
        UINT dpi;
        int expected;
    } kCases[] = {
        {16, 96, 16}, {16, 120, 20}, {16, 144, 24}, {16, 192, 32}, {16, 288, 48},
        {32, 96, 32}, {32, 144, 48}, {20, 144, 30}, {16, 0, 16},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.dpi);
        EXPECT_EQ(pondwick::ui::win32::IconSizeForDpi(c.size, c.dpi), c.expected);
    }
    EXPECT_GE(pondwick::ui::win32::SystemDpi(), 96u);
}

TEST_F(ResourceScriptTest, StringManifestAndVersion) {
    WCHAR* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a read-only pointer into the resource itself and
    // returns the length. That text is not null-terminated, so the length bounds the CString.
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, reinterpret_cast<LPWSTR>(&text), 0);
    EXPECT_EQ(CString(text, static_cast<std::size_t>(length)), L"&About...");

    HMODULE self = GetModuleHandleW(nullptr);
    // Manifest resource id 1 of type 24, RT_MANIFEST.
    HRSRC manifest = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    // The resource bytes have no terminator, so SizeofResource bounds the string.
    const std::string xml(static_cast<const char*>(LockResource(LoadResource(self, manifest))),
                          SizeofResource(self, manifest));
    EXPECT_NE(xml.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(xml.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
    EXPECT_NE(xml.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(xml.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    for (const char* system :
         {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {
        // Each listed id must appear as a complete supportedOS element.
        EXPECT_NE(xml.find(std::string("<supportedOS Id=\"") + system + "\"/>"), std::string::npos) << system;
    }

    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // A size of 0, as when the file has no version resource, leaves the vector empty and stops the
    // test at the next line.
    std::vector<BYTE> version(GetFileVersionInfoSizeW(path, &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(version.size()), version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    // Looks a key up in the string block named by the path and gives an empty CString when it is
    // missing. A missing key then fails the comparison instead of reading through a null pointer.
    const auto value = [&](const wchar_t* name) {
        WCHAR* found = nullptr;
        UINT chars = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        return VerQueryValueW(version.data(), key.c_str(), reinterpret_cast<void**>(&found), &chars) &&
                       found != nullptr
                   ? CString(found)
                   : CString();
    };
    EXPECT_EQ(value(L"ProductName"), L"Brisleaf");
    EXPECT_EQ(value(L"FileDescription"), L"Brisleaf");
    EXPECT_EQ(value(L"CompanyName"), L"Marrowby");
    EXPECT_EQ(value(L"FileVersion"), L"1.0.0.1");
    EXPECT_EQ(value(L"ProductVersion"), L"1.0.0.1");
}

} // namespace
