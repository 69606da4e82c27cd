/*
 * Writes a picture as a PNG file without a compression library. The pixels become unfiltered RGB
 * rows, which are wrapped in a zlib stream of stored blocks. WritePng then frames the signature
 * and the IHDR, IDAT and IEND chunks, each sealed with Crc through Chunk, and writes the bytes in
 * one go.
 */
#include "PngFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pondwick::test {

namespace {

std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // This is bit-at-a-time CRC-32 as PNG chunks use it. 0u - (crc & 1u) is all ones when
            // the low bit is set and zero otherwise, so the polynomial is XORed in only on a set
            // bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type) + data;
    out += typed;
    // The CRC covers the type and the data but not the length in front of them.
    Put32(out, Crc(typed));
}

// The image data as a zlib stream of stored (uncompressed) blocks: larger, but needs no compressor.
std::string Stored(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // Each block holds at most 65535 bytes: a final-block flag, then the length low byte first,
    // then its ones' complement. 70000 raw bytes make a 65535-byte block and a final 4465-byte
    // one. Empty input still yields one final empty block, because the do-while runs once.
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>((~length >> 8) & 0xFF);
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    // Adler-32 of the raw bytes, stored big-endian after the last block.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, (b << 16) | a);
    return out;
}

} // namespace

bool WritePng(const char* path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x) {
            // Each row starts with a zero filter byte, then three bytes per pixel with alpha
            // dropped, so a 2-pixel row is 7 bytes. pixels must hold at least width*height values.
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * width + x)];
            raw += static_cast<char>((pixel >> 16) & 0xFF);
            raw += static_cast<char>((pixel >> 8) & 0xFF);
            raw += static_cast<char>(pixel & 0xFF);
        }
    }
    std::string header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

} // namespace pondwick::test
