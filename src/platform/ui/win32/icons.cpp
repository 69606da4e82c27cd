// Icons: the program's own icon resources, else drawn from the framework's resource module (test programs
// carry no resources). Windows code lives here.
#include "platform/ui/dialog_template.h"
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
        std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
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
    if (HANDLE image = ::LoadImageW(ModuleOf(instance), MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, flags);
        image != nullptr) {
        return static_cast<HICON>(image);
    }
    return Draw(id, std::max({cx, cy, 1}));
}
