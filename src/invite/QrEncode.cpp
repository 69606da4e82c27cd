// QR codes made by libqrencode. Only portable code lives here.
#include "invite/WifiQr.h"

#include <algorithm>
#include <memory>

#include <qrencode.h>

namespace pondwick::invite {

namespace {

struct FreeCode {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
struct FreeInput {
    void operator()(QRinput* input) const { QRinput_free(input); }
};

// The Extended Channel Interpretation that says "the bytes are UTF-8".
constexpr unsigned kUtf8Designator = 26;

bool AllAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::optional<QrMatrix> EncodeQr(std::string_view payload) {
    // Version 0 lets the encoder choose the smallest symbol; it gives nothing for a payload too long for any.
    const std::unique_ptr<QRinput, FreeInput> input(QRinput_new2(0, QR_ECLEVEL_M));
    if (input == nullptr || payload.empty()) {
        return std::nullopt;
    }
    // Without a designator a reader guesses the byte mode's character set, and common readers take some UTF-8
    // names ("café") for Shift JIS. A plain ASCII payload goes without one, as every reader reads it alike.
    if (!AllAscii(payload) && QRinput_appendECIheader(input.get(), kUtf8Designator) != 0) {
        return std::nullopt;
    }
    // Byte mode for all of it, so that every byte of a name is encoded as it is.
    if (QRinput_append(input.get(), QR_MODE_8, static_cast<int>(payload.size()),
                       reinterpret_cast<const unsigned char*>(payload.data())) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<QRcode, FreeCode> code(QRcode_encodeInput(input.get()));
    if (code == nullptr || code->width <= 0) {
        return std::nullopt;
    }
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<std::size_t>(matrix.size) * static_cast<std::size_t>(matrix.size));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) {
        // Each module is one byte; its lowest bit says dark, the others what part of the symbol it is.
        matrix.dark[i] = (code->data[i] & 1) != 0;
    }
    return matrix;
}

} // namespace pondwick::invite
