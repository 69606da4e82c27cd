// The history's text form of MAC addresses. Only portable code lives here.
#include "history/MacText.h"

#include "platform/os/hex.h"

namespace pondwick::history {

std::string MacText(const MacAddress& mac) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Six two-digit bytes plus five colons make 17 characters.
    text.reserve(17);
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0) {
            text += ':';
        }
        // The high nibble comes first, so byte 0xA7 becomes "a7".
        text += kDigits[mac[i] >> 4];
        text += kDigits[mac[i] & 0x0F];
    }
    return text;
}

std::optional<MacAddress> ParseMacText(std::string_view text) {
    // Any other length cannot be six pairs with five colons.
    if (text.size() != 17) {
        return std::nullopt;
    }
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const int high = os::HexDigitValue(text[i * 3]);
        const int low = os::HexDigitValue(text[i * 3 + 1]);
        // Pair i starts at 3*i, so pair 2 reads characters 6 and 7 and needs a colon at 5; a
        // negative digit value rejects the text.
        if (high < 0 || low < 0 || (i > 0 && text[i * 3 - 1] != ':')) {
            return std::nullopt;
        }
        mac[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return mac;
}

} // namespace pondwick::history
