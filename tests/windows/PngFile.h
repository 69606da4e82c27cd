// PNG files from 32-bit pixels, for pictures the Windows smoke test takes.
#pragma once

#include <cstdint>
#include <vector>

namespace pondwick::test {

// `pixels` are rows top down, 0xAARRGGBB; the picture is written opaque. False when the file cannot be
// written.
bool WritePng(const char* path, int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace pondwick::test
