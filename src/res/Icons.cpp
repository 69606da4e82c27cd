// Icons drawn by a small coverage rasteriser: each shape says whether a point is inside, and each pixel is
// the average of 4 x 4 samples, so edges are smooth at every size.
#include "res/Icons.h"

#include "res/resource.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pondwick::res {

namespace {

struct Colour {
    double r, g, b, a; // 0..1, not premultiplied
};

// Unit square coordinates that hold every point of a shape.
struct Bounds {
    double left = 0, top = 0, right = 1, bottom = 1;
};

// The pixel span [first, last] whose samples may fall within [lo, hi]; one pixel of slack on each side
// absorbs the rounding of the edges.
std::pair<int, int> PixelSpan(double lo, double hi, int size) {
    const int first = std::max(0, static_cast<int>(std::floor(lo * size)) - 1);
    const int last = std::min(size - 1, static_cast<int>(std::ceil(hi * size)) + 1);
    return {first, last};
}

// Draws `inside` (unit square coordinates, y down) in `colour` over what is there. Pixels outside `bounds`
// have no sample inside and are skipped. The shapes are template arguments, so that the 16 tests a pixel
// are inlined: the start-up draws every size of the application icon.
template <typename Inside, typename ColourAt>
void Fill(int size, std::uint32_t* pixels, Bounds bounds, const Inside& inside, const ColourAt& colour) {
    constexpr int kSamples = 4;
    const auto [firstX, lastX] = PixelSpan(bounds.left, bounds.right, size);
    const auto [firstY, lastY] = PixelSpan(bounds.top, bounds.bottom, size);
    for (int py = firstY; py <= lastY; ++py) {
        for (int px = firstX; px <= lastX; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) / size;
                    const double y = (py + (sy + 0.5) / kSamples) / size;
                    hits += inside(x, y) ? 1 : 0;
                }
            }
            if (hits == 0) {
                continue;
            }
            const Colour src = colour((px + 0.5) / size, (py + 0.5) / size);
            const double srcA = src.a * hits / (kSamples * kSamples);
            std::uint32_t& dst = pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + px];
            const double dstA = ((dst >> 24) & 0xFF) / 255.0;
            const double outA = srcA + dstA * (1 - srcA);
            const auto channel = [&](int shift, double s) {
                const double d = ((dst >> shift) & 0xFF) / 255.0;
                const double out = outA > 0 ? (s * srcA + d * dstA * (1 - srcA)) / outA : 0;
                return static_cast<std::uint32_t>(std::lround(std::clamp(out, 0.0, 1.0) * 255)) << shift;
            };
            dst = (static_cast<std::uint32_t>(std::lround(outA * 255)) << 24) | channel(16, src.r) |
                  channel(8, src.g) | channel(0, src.b);
        }
    }
}

bool InRoundedSquare(double x, double y, double margin, double radius) {
    const double lo = margin + radius;
    const double hi = 1 - margin - radius;
    const double cx = std::clamp(x, lo, hi);
    const double cy = std::clamp(y, lo, hi);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= margin && x <= 1 - margin &&
           y >= margin && y <= 1 - margin;
}

// Angle in degrees from straight up, clockwise positive.
double AngleFromUp(double dx, double dy) {
    return std::atan2(dx, -dy) * 180 / std::numbers::pi;
}

} // namespace

void DrawApplicationIcon(int size, std::uint32_t* pixels) {
    std::fill_n(pixels, static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0u);
    Fill(
        size, pixels, Bounds{}, [](double x, double y) { return InRoundedSquare(x, y, 0.03, 0.2); },
        [](double, double y) {
            return Colour{0.11 - 0.06 * y, 0.53 - 0.25 * y, 0.90 - 0.27 * y, 1};
        });
    const double cx = 0.5;
    const double cy = 0.74;
    const Colour white{1, 1, 1, 1};
    // Small icons get fewer, thicker waves so they stay readable.
    const int waves = size <= 16 ? 2 : 3;
    const double band = size <= 16 ? 0.11 : 0.085;
    for (int i = 0; i < waves; ++i) {
        const double inner = 0.17 + i * (band * 2);
        const double outer = inner + band;
        // A quarter ring opening upwards: above the centre, within its outer radius.
        Fill(
            size, pixels, Bounds{cx - outer, cy - outer, cx + outer, cy},
            [=](double x, double y) {
                // The exact tests below are the square root and the arc tangent, which are most of the cost;
                // samples plainly outside the wedge or the ring are turned away first, and samples plainly
                // inside the wedge need no angle.
                const double dx = x - cx;
                const double dy = y - cy;
                const double up = -dy;
                const double across = std::abs(dx);
                if (up < across * 0.99) {
                    return false;
                }
                const double squared = dx * dx + dy * dy;
                if (squared < inner * inner * 0.98 || squared > outer * outer * 1.02) {
                    return false;
                }
                const double r = std::sqrt(squared);
                if (r < inner || r > outer) {
                    return false;
                }
                if (up > across * 1.01) {
                    return true;
                }
                return std::abs(AngleFromUp(dx, dy)) <= 45;
            },
            [=](double, double) { return white; });
    }
    constexpr double kDot = 0.085;
    Fill(
        size, pixels, Bounds{cx - kDot, cy - kDot, cx + kDot, cy + kDot},
        [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kDot * kDot; },
        [=](double, double) { return white; });
}

void DrawRefreshIcon(int size, std::uint32_t* pixels) {
    std::fill_n(pixels, static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0u);
    const Colour blue{0.08, 0.40, 0.75, 1};
    const double cx = 0.5;
    const double cy = 0.5;
    // The ring leaves a gap at the upper right, where the arrowhead sits.
    Fill(
        size, pixels, Bounds{},
        [=](double x, double y) {
            const double dx = x - cx;
            const double dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = AngleFromUp(dx, dy);
            return r >= 0.25 && r <= 0.39 && !(angle > 15 && angle < 80);
        },
        [=](double, double) { return blue; });
    // Arrowhead pointing clockwise at the ring's end near the top.
    const double ax = 0.5 + 0.32 * std::sin(15 * std::numbers::pi / 180);
    const double ay = 0.5 - 0.32 * std::cos(15 * std::numbers::pi / 180);
    Fill(
        size, pixels, Bounds{},
        [=](double x, double y) {
            // Triangle with its base across the ring and its tip ahead, clockwise.
            const double px[3] = {ax - 0.06, ax - 0.06, ax + 0.2};
            const double py[3] = {ay - 0.2, ay + 0.2, ay + 0.02};
            const auto side = [&](int a, int b) {
                return (px[b] - px[a]) * (y - py[a]) - (py[b] - py[a]) * (x - px[a]);
            };
            const double s0 = side(0, 1);
            const double s1 = side(1, 2);
            const double s2 = side(2, 0);
            return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
        },
        [=](double, double) { return blue; });
}

namespace {

const int kApplicationSizes[] = {256, 128, 96, 72, 64, 48, 32, 24, 16};
// 16 pixels at 100 %, and the sizes that screens of 125, 150, 200 and 300 % ask for.
const int kRefreshSizes[] = {48, 32, 24, 20, 16};

const ui::IconResource kIcons[] = {
    {IDR_MAINFRAME, kApplicationSizes, DrawApplicationIcon},
    {IDI_REFRESH, kRefreshSizes, DrawRefreshIcon},
};

} // namespace

std::span<const ui::IconResource> Icons() {
    return kIcons;
}

} // namespace pondwick::res
