/*
 * Tests the Wi-Fi invitation code from text to picture. WifiQrPayload builds the WIFI: string,
 * EncodeQr turns it into a square matrix of modules, and RenderQr scales that matrix into one grey
 * byte per pixel. The round-trip test writes each picture as a PGM file and reads it back with
 * zbarimg, and is skipped when that program is not on the PATH.
 */
#include "invite/WifiQr.h"

#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace pondwick::invite {
namespace {

// Exactly 64 characters in both letter cases, so both cases count as hex digits.
const std::string kRawKey = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";

TEST(WifiQrPayloadTest, EscapesNameAndKeyAndWritesRawKeysAsTheyAre) {
    // Backslash, semicolon, comma, colon and double quote each get a backslash in front, so a;b
    // becomes a\;b, while other punctuation and non-ASCII text pass through unchanged; an empty
    // key gives type nopass and no P field.
    static const struct {
        std::string ssid, key, expected;
    } kCases[] = {
        {"Home", "password", "WIFI:T:WPA;S:Home;P:password;;"},
        {"a\\b", "k\\", "WIFI:T:WPA;S:a\\\\b;P:k\\\\;;"},
        {"a;b", ";", "WIFI:T:WPA;S:a\\;b;P:\\;;;"},
        {"a,b", ",", "WIFI:T:WPA;S:a\\,b;P:\\,;;"},
        {"a:b", ":", "WIFI:T:WPA;S:a\\:b;P:\\:;;"},
        {"\"q\"", "\"", "WIFI:T:WPA;S:\\\"q\\\";P:\\\";;"},
        {"' <>&=?", "' <>&=?", "WIFI:T:WPA;S:' <>&=?;P:' <>&=?;;"},
        {"Mia's Café 📶", "clé", "WIFI:T:WPA;S:Mia's Café 📶;P:clé;;"},
        // 64 hex digits are the key itself, never a passphrase; one more or one less, or one that is not a
        // digit, and the key is a passphrase again.
        {"Home", kRawKey, "WIFI:T:WPA;S:Home;P:" + kRawKey + ";;"},
        {"Home", kRawKey.substr(1), "WIFI:T:WPA;S:Home;P:" + kRawKey.substr(1) + ";;"},
        {"Home", kRawKey.substr(0, 63) + ":", "WIFI:T:WPA;S:Home;P:" + kRawKey.substr(0, 63) + "\\:;;"},
        {"Open", "", "WIFI:T:nopass;S:Open;;"},
        {"", "", "WIFI:T:nopass;S:;;"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(WifiQrPayload(c.ssid, c.key), c.expected) << c.ssid << " / " << c.key;
    }
}

// The decoder the test reads the pictures with, from the PATH; empty when it is not installed.
std::string FindDecoder() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    // Splits PATH on colons and skips empty entries, so "/a::/b" tries /a/zbarimg and then
    // /b/zbarimg. The last entry has no colon after it, and std::min turns that npos into the
    // string's end; an unset PATH finds nothing.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / "zbarimg";
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

// Writes the picture as a binary PGM and returns what the decoder reads in it, without its line break.
std::string Decode(const std::string& decoder, const QrImage& image, const std::string& file) {
    {
        // The inner scope closes the stream, which flushes the file before the decoder opens it.
        std::ofstream out(file, std::ios::binary);
        // The P5 header gives the same width and height because the picture is square, then a
        // maximum grey of 255, then one byte per pixel, row by row.
        out << "P5\n" << image.width << ' ' << image.width << "\n255\n";
        out.write(reinterpret_cast<const char*>(image.pixels.data()),
                  static_cast<std::streamsize>(image.pixels.size()));
    }
    // Both paths are ours: the decoder's from the PATH, the file in the test's own folder.
    const std::string command = "'" + decoder + "' --raw -q --nodbus '" + file + "'";
    // popen hands the command to the shell, which is why both paths are wrapped in single quotes.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "(the decoder did not start)";
    }
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status. A failed decoder is reported, but whatever it printed is still
    // returned and compared.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "decoder status " << status;
    // The decoder ends its output with a line break, which is removed so the text compares equal
    // to the payload.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

TEST(WifiQrDecodeTest, APhoneReadsBackWhatWasEncoded) {
    const std::string decoder = FindDecoder();
    if (decoder.empty()) {
        GTEST_SKIP() << "zbarimg is not installed (package zbar-tools); the codes are not read back";
    }
    // The longest a network allows: a 32-byte name and a 63-character passphrase, all of them characters to
    // escape.
    static const struct {
        // The mixed case fills both limits: 8 × 4 = 32 name bytes and 13 × 3 + 12 × 2 = 63 key
        // characters.
        std::string ssid, key;
    } kCases[] = {
        {"Home", "password"},
        {"Mia's Café 📶", "ключ-доступа"},
        {std::string(32, ';'), std::string(63, '\\')},
        {std::string(8, '"') + std::string(8, ':') + std::string(8, ',') + std::string(8, '\\'),
         std::string(13, ';') + std::string(13, '"') + std::string(13, ':') + std::string(12, ',') +
             std::string(12, '\\')},
        {"Home", kRawKey},
        {"Open café", ""},
    };
    pondwick::test::PrivateFolder folder("pondwick-qr");
    int index = 0;
    for (const auto& c : kCases) {
        const std::string payload = WifiQrPayload(c.ssid, c.key);
        SCOPED_TRACE(payload);
        const std::optional<QrMatrix> matrix = EncodeQr(payload);
        ASSERT_TRUE(matrix.has_value());
        const QrImage image = RenderQr(*matrix, 4);
        const std::string file = folder.Path() + "/code" + std::to_string(index++) + ".pgm";
        EXPECT_EQ(Decode(decoder, image, file), payload);
    }
}

TEST(WifiQrRenderTest, ModulesBecomeSquaresInsideALightQuietZone) {
    const std::optional<QrMatrix> matrix = EncodeQr(WifiQrPayload("Home", "password"));
    ASSERT_TRUE(matrix.has_value());
    // 21 modules is the side of the smallest QR symbol, and dark holds one flag per module.
    ASSERT_GE(matrix->size, 21);
    ASSERT_EQ(matrix->dark.size(), static_cast<std::size_t>(matrix->size * matrix->size));
    // Every symbol's top-left corner is a finder pattern: a dark ring around a light one.
    EXPECT_TRUE(matrix->At(0, 0));
    EXPECT_TRUE(matrix->At(6, 0));
    EXPECT_FALSE(matrix->At(1, 1));
    // Coordinates outside the matrix read as light, and the render loop below depends on this for
    // the quiet zone.
    EXPECT_FALSE(matrix->At(-1, 0));
    EXPECT_FALSE(matrix->At(0, matrix->size));

    static const struct { int scale, quiet; } kSizes[] = {{1, 0}, {3, 4}, {5, 2}};
    for (const auto& s : kSizes) {
        const QrImage image = RenderQr(*matrix, s.scale, s.quiet);
        // The side is the matrix plus a quiet border on each side, times the scale. A 21-module
        // symbol with scale 3 and quiet 4 gives (21 + 8) × 3 = 87 pixels.
        ASSERT_EQ(image.width, (matrix->size + 2 * s.quiet) * s.scale);
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.width));
        for (int y = 0; y < image.width; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Pixel x maps to module x / scale − quiet. With scale 3 and quiet 4, pixels 0 to
                // 11 fall on modules −4 to −1, which are the light border, and pixel 12 falls on
                // module 0.
                const bool dark = matrix->At(x / s.scale - s.quiet, y / s.scale - s.quiet);
                ASSERT_EQ(image.pixels[y * image.width + x], dark ? 0 : 255)
                    << "scale " << s.scale << " quiet " << s.quiet << " at " << x << "," << y;
            }
        }
    }
}

TEST(WifiQrRenderTest, WhatCannotBeDrawnOrEncodedGivesNothing) {
    const std::optional<QrMatrix> matrix = EncodeQr("x");
    ASSERT_TRUE(matrix.has_value());
    EXPECT_EQ(RenderQr(*matrix, 0).width, 0);
    EXPECT_EQ(RenderQr(*matrix, 2, -1).width, 0);
    // Even the smallest symbol at scale 1 << 20 would be over 22 million pixels wide, and this
    // scale too gives width 0 and no pixels.
    EXPECT_EQ(RenderQr(*matrix, 1 << 20).width, 0);
    EXPECT_TRUE(RenderQr(*matrix, 1 << 20).pixels.empty());
    EXPECT_FALSE(EncodeQr("").has_value());
    EXPECT_FALSE(EncodeQr(std::string(3000, 'x')).has_value()) << "more than any symbol holds at level M";
}

} // namespace
} // namespace pondwick::invite
