// Icons: the program's own icon resources, else drawn from the framework's resource module (test programs
// carry no resources). Windows code lives here.
#include "platform/ui/dialog_template.h"
#include "platform/ui/win32/icon_size.h"
#include "platform/ui/win32/pixel_icon.h"
#include "platform/ui/win32/system_headers.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// Drawn icons live as long as the process, as loaded icons do: one handle per icon and size.
std::map<std::pair<UINT, int>, HICON>& DrawnIcons() {
    static std::map<std::pair<UINT, int>, HICON> icons; // window thread only
    return icons;
}

HICON Draw(UINT id, int requested) {
    const pondwick::ui::IconResource* resource = pondwick::ui::FindIconResource(id);
    if (resource == nullptr || resource->sizes.empty()) {
        return nullptr;
    }
    const int size =
        *std::min_element(resource->sizes.begin(), resource->sizes.end(), [requested](int a, int b) {
            return std::abs(a - requested) < std::abs(b - requested);
        });
    HICON& icon = DrawnIcons()[{id, size}];
    if (icon != nullptr) {
        return icon;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    resource->draw(size, pixels.data());

    icon = pondwick::ui::win32::MakeIconFromPixels(pixels.data(), size);
    return icon;
}

// Optional calls are bound at run time, so that systems without them still start the program.
template <typename Function>
Function Bind(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    return handle == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

// Loaded icons by id and size, so that loading one twice gives the same handle; they live as long as the
// process.
std::map<std::pair<UINT, int>, HICON>& LoadedIcons() {
    static std::map<std::pair<UINT, int>, HICON> icons; // window thread only
    return icons;
}

// The program's own icon at exactly `size`, scaled down from a larger image where it ships none of that size
// (a smoother result than the system's stretch of a smaller one).
HICON LoadSized(HINSTANCE module, UINT id, int size, UINT flags) {
    HICON& icon = LoadedIcons()[{id, size}];
    if (icon != nullptr) {
        return icon;
    }
    // Only in the common controls of version 6, which the manifest asks for; a test program without it has
    // the older ones.
    using LoadIconWithScaleDownFunction = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    const auto scaleDown = Bind<LoadIconWithScaleDownFunction>(L"comctl32.dll", "LoadIconWithScaleDown");
    if (scaleDown == nullptr || FAILED(scaleDown(module, MAKEINTRESOURCEW(id), size, size, &icon))) {
        icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, flags));
    }
    return icon;
}

HINSTANCE ModuleOf(HINSTANCE instance) {
    return instance != nullptr ? instance : GetModuleHandleW(nullptr);
}

} // namespace

HICON LoadIconW(HINSTANCE instance, UINT id) {
    if (HICON icon = ::LoadIconW(ModuleOf(instance), MAKEINTRESOURCEW(id)); icon != nullptr) {
        return icon;
    }
    return Draw(id, GetSystemMetrics(SM_CXICON));
}

HICON LoadImageW(HINSTANCE instance, UINT id, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_ICON) {
        return nullptr;
    }
    // Sizes are asked for as at 100 %: a 16-pixel icon on a 150 % screen is 24 pixels, or it looks half its
    // size beside the text, which the system scales.
    const int size =
        pondwick::ui::win32::IconSizeForDpi(std::max({cx, cy, 1}), pondwick::ui::win32::SystemDpi());
    if (HICON icon = LoadSized(ModuleOf(instance), id, size, flags); icon != nullptr) {
        return icon;
    }
    return Draw(id, size);
}

namespace pondwick::ui::win32 {

UINT SystemDpi() {
    // Windows 10, version 1607 and later.
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    if (const auto forSystem = Bind<GetDpiForSystemFunction>(L"user32.dll", "GetDpiForSystem");
        forSystem != nullptr) {
        if (const UINT dpi = forSystem(); dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

int IconSizeForDpi(int size, UINT dpi) {
    if (dpi == 0) {
        dpi = 96;
    }
    // Windows 10, version 1607 and later; the system's own rounding of the icon sizes.
    using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
    const auto metrics = Bind<GetSystemMetricsForDpiFunction>(L"user32.dll", "GetSystemMetricsForDpi");
    if (metrics != nullptr && (size == 16 || size == 32)) {
        if (const int scaled = metrics(size == 16 ? SM_CXSMICON : SM_CXICON, dpi); scaled > 0) {
            return scaled;
        }
    }
    return MulDiv(size, static_cast<int>(dpi), 96);
}

} // namespace pondwick::ui::win32

namespace pondwick::ui::win32 {

HICON MakeIconFromPixels(const std::uint32_t* pixels, int size) {
    HICON icon = nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size; // rows top down, as drawn
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    if (colour != nullptr && mask != nullptr && bits != nullptr) {
        std::copy(pixels, pixels + static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                  static_cast<std::uint32_t*>(bits));
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = colour;
        info.hbmMask = mask;
        icon = CreateIconIndirect(&info);
    }
    // The icon holds copies of both bitmaps.
    if (colour != nullptr) {
        DeleteObject(colour);
    }
    if (mask != nullptr) {
        DeleteObject(mask);
    }
    return icon;
}

} // namespace pondwick::ui::win32
