// Build tool: writes the application icon as PNG files for the desktop entry, one per shipped size, into
// DIR/<n>x<n>/apps/pondwick.png.
#include "res/Icons.h"
#include "res/resource.h"

#include <cstdio>
#include <vector>

#include <QDir>
#include <QImage>
#include <QString>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Only the application icon is written; the refresh icon is skipped.
    for (const auto& icon : pondwick::res::Icons()) {
        if (icon.id != IDR_MAINFRAME) {
            continue;
        }
        for (int size : icon.sizes) {
            // Holds size * size 32-bit ARGB values. The operands are widened before multiplying,
            // so the count is computed in size_t.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) *
                                              static_cast<std::size_t>(size));
            icon.draw(size, pixels.data());
            // QImage wraps the vector without copying, with a row stride of size * 4 bytes, so it
            // must be saved while pixels still lives.
            QImage image(reinterpret_cast<const uchar*>(pixels.data()), size, size, size * 4,
                         QImage::Format_ARGB32);
            const QString dir =
                QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
            if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/pondwick.png"), "PNG")) {
                std::fprintf(stderr, "cannot write the %dpx icon into %s\n", size, argv[1]);
                return 1;
            }
        }
    }
    return 0;
}
