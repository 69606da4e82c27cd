// Joining the hotspot by camera: the network's name and key in the text form phones read from a QR code, the
// code itself, and a picture of it. Only portable declarations live here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::invite {

// WIFI:T:WPA;S:<name>;P:<key>;; with \ ; , : " escaped by a backslash in name and key; a key of exactly 64
// hex digits is a raw PSK (written as is); an empty key gives T:nopass without P.
std::string WifiQrPayload(std::string_view ssidUtf8, std::string_view keyUtf8);

// The code's modules, `size` on a side, row by row. At() is false (light) outside the symbol, as in the quiet
// zone around it.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    bool At(int x, int y) const;
};

// The payload's bytes as they are, marked as UTF-8 when they are not all ASCII, with error correction M, in
// the smallest symbol that holds them. Nothing for an empty payload, one too long for any QR code, or when
// the encoder fails.
std::optional<QrMatrix> EncodeQr(std::string_view payload);

// 8-bit grey pixels (0 dark, 255 light), `scale` pixels a module, with a quiet zone of `quiet` modules, row
// by row, `width` on a side. An empty image (width 0) for a scale below 1, a negative quiet zone, or a
// picture wider than 16384 pixels.
struct QrImage {
    int width = 0;
    std::vector<unsigned char> pixels;
};
QrImage RenderQr(const QrMatrix& matrix, int scale, int quiet = 4);

} // namespace pondwick::invite
