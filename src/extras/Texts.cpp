/*
 * Turns byte counts, rates, durations and MAC addresses into the window's text, and moves text
 * between std::wstring and CString. Each formatter writes ASCII into a small stack buffer with
 * snprintf and hands it to Ascii, which converts it with the platform's UTF-8 to UTF-16 routine.
 * FromWide and ToWide copy code unit by code unit, splitting or joining surrogate pairs only where
 * wchar_t is four bytes wide.
 */
#include "extras/Texts.h"

#include "platform/os/codepage.h"

#include <cstdio>

namespace pondwick::extras {

namespace {

CString Ascii(const char* text) {
    return os::Utf8ToUtf16(text);
}

// Three significant digits at most: "1.23 MB", "12.3 MB", "123 MB".
CString Scaled(double value, const char* suffix) {
    static const char* const kUnits[] = {"", "k", "M", "G", "T", "P"};
    std::size_t unit = 0;
    // The 999.5 cut moves up a unit any value that "%.0f" would round to 1000: 999.6 becomes
    // 0.9996 k and prints "1.00 kB", and 1234567 prints "1.23 MB". Values stop growing units at P.
    while (value >= 999.5 && unit + 1 < std::size(kUnits)) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    if (unit == 0) {
        std::snprintf(text, sizeof(text), "%.0f %s%s", value, kUnits[unit], suffix);
    } else {
        // The cuts at 9.995 and 99.95 keep three significant digits after rounding: 9.996 takes
        // "%.1f" and prints "10.0", not "10.00".
        std::snprintf(text, sizeof(text),
                      value < 9.995   ? "%.2f %s%s"
                      : value < 99.95 ? "%.1f %s%s"
                                      : "%.0f %s%s",
                      value, kUnits[unit], suffix);
    }
    return Ascii(text);
}

} // namespace

CString FormatBytes(std::uint64_t bytes) {
    return Scaled(static_cast<double>(bytes), "B");
}

CString FormatRate(double bytesPerSecond) {
    return Scaled(bytesPerSecond < 0 ? 0 : bytesPerSecond, "B/s");
}

CString FormatDuration(std::int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    char text[32];
    const long long hours = seconds / 3600;
    // For 3725 seconds: hours 1, minutes 2, rest 5, giving "1:02:05".
    const int minutes = static_cast<int>(seconds / 60 % 60);
    const int rest = static_cast<int>(seconds % 60);
    if (hours > 0) {
        std::snprintf(text, sizeof(text), "%lld:%02d:%02d", hours, minutes, rest);
    } else {
        std::snprintf(text, sizeof(text), "%d:%02d", minutes, rest);
    }
    return Ascii(text);
}

CString FormatMac(const devices::MacAddress& mac) {
    // 17 characters for six pairs and five dashes, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return Ascii(text);
}

CString FromWide(const std::wstring& text) {
    CString result;
    for (const wchar_t ch : text) {
        auto code = static_cast<std::uint32_t>(ch);
        if constexpr (sizeof(wchar_t) == 4) {
            // For U+1F600, code becomes 0xF600, which gives the high unit 0xD83D and the low unit
            // 0xDE00.
            if (code > 0xFFFF) {
                code -= 0x10000;
                result.push_back(static_cast<WCHAR>(0xD800 + (code >> 10)));
                result.push_back(static_cast<WCHAR>(0xDC00 + (code & 0x3FF)));
                continue;
            }
        }
        result.push_back(static_cast<WCHAR>(code));
    }
    return result;
}

std::wstring ToWide(const CString& text) {
    std::wstring result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if constexpr (sizeof(wchar_t) == 4) {
            // A high surrogate without a following low one is copied through unchanged.
            if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
                ++i;
            }
        }
        result.push_back(static_cast<wchar_t>(code));
    }
    return result;
}

} // namespace pondwick::extras
