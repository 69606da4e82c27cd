// A QR code's modules as grey pixels. Only portable code lives here.
#include "invite/WifiQr.h"

#include <algorithm>

namespace pondwick::invite {

namespace {

// Far beyond any screen, and small enough that width * width stays well inside an int and a vector.
constexpr long long kWidestImage = 16384;

} // namespace

bool QrMatrix::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= size || y >= size) {
        return false;
    }
    const std::size_t index =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x);
    return index < dark.size() && dark[index];
}

QrImage RenderQr(const QrMatrix& matrix, int scale, int quiet) {
    if (scale < 1 || quiet < 0 || matrix.size < 0) {
        return {};
    }
    const long long modules = static_cast<long long>(matrix.size) + 2LL * quiet;
    if (modules * scale > kWidestImage) {
        return {};
    }
    QrImage image;
    image.width = static_cast<int>(modules * scale);
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.width), 255);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.At(x, y)) {
                continue;
            }
            const std::size_t left = static_cast<std::size_t>(x + quiet) * static_cast<std::size_t>(scale);
            for (int row = 0; row < scale; ++row) {
                const std::size_t top = static_cast<std::size_t>((y + quiet) * scale + row);
                std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(top * image.width + left),
                            scale, 0);
            }
        }
    }
    return image;
}

} // namespace pondwick::invite
