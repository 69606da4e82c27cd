// Hexadecimal digits, and the text form of a MAC address. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#include <string>

namespace pondwick::os {

// The value of one hexadecimal digit (either case), or -1 for any other character.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

enum class HexCase { Upper, Lower };

// Six bytes, first to last, as two-digit hexadecimal pairs joined by hyphens: "00-1A-2B-3C-4D-5E", or
// "00-1a-2b-3c-4d-5e" as the arp tool prints them. Always 17 characters.
inline std::string FormatMacAddress(const BYTE* mac, HexCase letters) {
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(17);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            text += '-';
        }
        text += digits[mac[i] >> 4];
        text += digits[mac[i] & 0x0F];
    }
    return text;
}

} // namespace pondwick::os
