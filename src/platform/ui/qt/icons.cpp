// Icon handles drawn from the resource module's icons. Qt code lives here.
#include "platform/ui/dialog_template.h"
#include "platform/ui/qt/icon.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QPixmap>

namespace {

// Loaded icons live as long as the process, one handle per icon and requested size.
std::map<std::pair<UINT, int>, std::unique_ptr<HICON__>>& LoadedIcons() {
    static std::map<std::pair<UINT, int>, std::unique_ptr<HICON__>> icons; // window thread only
    return icons;
}

QImage DrawImage(const pondwick::ui::IconResource& resource, int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    resource.draw(size, pixels.data());
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size), size,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    return image;
}

// size 0 asks for every size the icon ships in.
HICON Load(UINT id, int size) {
    const pondwick::ui::IconResource* resource = pondwick::ui::FindIconResource(id);
    if (resource == nullptr || resource->sizes.empty()) {
        return nullptr;
    }
    auto& slot = LoadedIcons()[{id, size}];
    if (!slot) {
        auto handle = std::make_unique<HICON__>();
        std::vector<int> sizes(resource->sizes.begin(), resource->sizes.end());
        if (size != 0) {
            // The shipped size nearest to the one asked for.
            const int nearest = *std::min_element(sizes.begin(), sizes.end(), [size](int a, int b) {
                return std::abs(a - size) < std::abs(b - size);
            });
            sizes = {nearest};
        }
        std::sort(sizes.rbegin(), sizes.rend());
        for (int each : sizes) {
            handle->icon.addPixmap(QPixmap::fromImage(DrawImage(*resource, each)));
        }
        handle->sizes = sizes;
        slot = std::move(handle);
    }
    return slot.get();
}

} // namespace

HICON LoadIconW(HINSTANCE, UINT id) {
    return Load(id, 0);
}

HICON LoadImageW(HINSTANCE, UINT id, UINT type, int cx, int cy, UINT) {
    if (type != IMAGE_ICON) {
        return nullptr;
    }
    return Load(id, std::max({cx, cy, 1}));
}
