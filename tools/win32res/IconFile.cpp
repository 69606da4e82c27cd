#include "IconFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pondwick::win32res {

namespace {

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One image: a bitmap header of twice the height (colour and mask), the colour rows bottom up as BGRA, then
// the 1-bit mask rows, each padded to 32 bits; a mask bit is set where the pixel is fully transparent.
std::string EncodeImage(const ui::IconResource& icon, int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    icon.draw(size, pixels.data());
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2));
    Put16(out, 1);  // planes
    Put16(out, 32); // bits per pixel
    Put32(out, 0);  // uncompressed
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            // 0xAARRGGBB, little-endian: B, G, R, A.
            Put32(out, pixels[static_cast<std::size_t>(y * size + x)]);
        }
    }
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(maskStride), '\0');
        for (int x = 0; x < size; ++x) {
            if ((pixels[static_cast<std::size_t>(y * size + x)] >> 24) == 0) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            }
        }
        out += row;
    }
    return out;
}

} // namespace

std::string EncodeIcon(const ui::IconResource& icon) {
    std::vector<int> sizes(icon.sizes.begin(), icon.sizes.end());
    std::sort(sizes.rbegin(), sizes.rend());
    std::vector<std::string> images;
    for (int size : sizes) {
        images.push_back(EncodeImage(icon, size));
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1); // icon
    Put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const unsigned side = sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]); // 0 stands for 256
        out += static_cast<char>(side);
        out += static_cast<char>(side);
        out += '\0'; // no palette
        out += '\0';
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) {
        out += image;
    }
    return out;
}

} // namespace pondwick::win32res
