// GUID comparison and text form. Only portable code lives here.
#include "platform/win/guid.h"

#include "platform/os/hex.h"

#include <cstdio>
#include <cstring>

#ifndef _WIN32
bool IsEqualGUID(REFGUID a, REFGUID b) {
    // Byte comparison is exact because GUID has no padding: the static_assert pins it at 16 bytes.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
#endif

std::string GuidToString(REFGUID g) {
    // 38 characters plus the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

using pondwick::os::HexDigitValue;

std::optional<GUID> GuidFromString(const std::string& text) {
    std::string body = text;
    if (body.size() == 38 && body.front() == '{' && body.back() == '}') {
        body = body.substr(1, 36);
    }
    if (body.size() != 36 || body[8] != '-' || body[13] != '-' || body[18] != '-' || body[23] != '-') {
        return std::nullopt;
    }
    BYTE bytes[16];
    int n = 0;
    // Each pass reads two digits and then steps over the second, skipping the four dash positions.
    // Every group has an even length, so body[i + 1] never lands on a dash or past the end. This
    // yields 16 bytes.
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            continue;
        }
        const int hi = HexDigitValue(body[i]);
        const int lo = HexDigitValue(body[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes[n++] = static_cast<BYTE>(hi << 4 | lo);
        ++i;
    }
    GUID g{};
    // The fields are built from the text in reading order, so "01234567-…" gives Data1 0x01234567
    // whatever the machine's byte order. Data4 keeps text order.
    g.Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
              static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return g;
}
