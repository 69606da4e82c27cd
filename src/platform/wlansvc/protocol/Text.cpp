// Small text helpers of the wireless service protocol. Only portable code lives here.
#include "platform/wlansvc/protocol/Text.h"

#include "platform/wlansvc/wlanapi.h"

#include <charconv>
#include <cstdio>

namespace pondwick::wlansvc::protocol {

namespace {

// Gives 0 to 15 for a hex digit in either case and -1 otherwise, so callers need only one sign
// test.
int HexDigit(char c) {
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

} // namespace

// Lowercase, high nibble first: byte 0xA5 gives "a5". Zero bytes give "-" rather than an empty
// string, because an empty word would vanish when SplitWords splits a line.
std::string HexEncode(const BYTE* data, std::size_t size) {
    if (size == 0) {
        return "-";
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
    return out;
}

// Only "-" means no bytes. The empty string and odd lengths are refused: "a5" gives {0xA5}, while
// "a", "" and "zz" give nullopt.
std::optional<std::vector<BYTE>> HexDecode(std::string_view text) {
    std::vector<BYTE> out;
    if (text == "-") {
        return out;
    }
    if (text.empty() || text.size() % 2 != 0) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<BYTE>(hi << 4 | lo));
    }
    return out;
}

// Length 17 fixes six pairs with five separators. The separator found at index 2 must recur at 5,
// 8, 11 and 14, so mixed text like "0a:1b-2c…" is refused. Pairs go into a local array first, so
// `mac` is untouched when parsing fails.
bool ParseMac(std::string_view text, BYTE mac[6]) {
    if (text.size() != 17) {
        return false;
    }
    const char separator = text[2];
    if (separator != ':' && separator != '-') {
        return false;
    }
    BYTE parsed[6];
    for (int i = 0; i < 6; ++i) {
        const int hi = HexDigit(text[i * 3]);
        const int lo = HexDigit(text[i * 3 + 1]);
        if (hi < 0 || lo < 0 || (i < 5 && text[i * 3 + 2] != separator)) {
            return false;
        }
        parsed[i] = static_cast<BYTE>(hi << 4 | lo);
    }
    for (int i = 0; i < 6; ++i) {
        mac[i] = parsed[i];
    }
    return true;
}

// Seventeen characters plus the terminator fit the 18-byte buffer exactly.
std::string FormatMac(const BYTE mac[6]) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

// The first three parts end at a dot and the fourth at the end of the text. So in "1.2.3.4.5" the
// fourth part is "4.5", which fails the digit test. Three digits at most keep value below 1000
// before the 255 check. "0" passes, but "01" fails the leading-zero rule.
bool IsIpv4(std::string_view text) {
    int parts = 0;
    std::size_t start = 0;
    while (parts < 4) {
        const std::size_t end = parts < 3 ? text.find('.', start) : text.size();
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view part = text.substr(start, end - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) {
            return false;
        }
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        if (value > 255) {
            return false;
        }
        ++parts;
        start = end + 1;
    }
    return true;
}

// Length and the first character are the only rules about position; every character must be an
// ASCII letter, digit, '-' or '.'.
bool IsHostName(std::string_view text) {
    if (text.empty() || text.size() > 63 || text[0] == '-' || text[0] == '.') {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A run of spaces and tabs counts as one separator, and leading or trailing blanks make no empty
// words: " a \t b " gives {"a", "b"}.
std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        if (i > start) {
            words.emplace_back(text.substr(start, i - start));
        }
    }
    return words;
}

// "0x" switches to base 16 only when a digit follows it, so "0x" alone stays base 10 and fails at
// the 'x'. from_chars must consume all the text and reports values above 32 bits as an error. So
// "12a", "-1" and "4294967296" all give nullopt.
std::optional<DWORD> ParseNumber(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    DWORD value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Any other value, including an out-of-range one taken from a reply, maps to "unknown".
const char* HostedNetworkStateName(DWORD state) {
    switch (state) {
    case wlan_hosted_network_unavailable:
        return "unavailable";
    case wlan_hosted_network_idle:
        return "idle";
    case wlan_hosted_network_active:
        return "active";
    default:
        return "unknown";
    }
}

} // namespace pondwick::wlansvc::protocol
