/*
 * Tests the Windows-style code page conversions. GetACP and CP_ACP follow PONDWICK_ACP.
 * WideCharToMultiByte and MultiByteToWideChar keep the platform's flag rules, error codes, sizing
 * calls and short-buffer failures for Windows-1252 and UTF-8. The UTF-8 helpers round-trip text
 * and replace broken input with U+FFFD. Each test that sets PONDWICK_ACP unsets it before it ends,
 * so later tests see the default.
 */
#include "platform/os/codepage.h"

#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(CodePage, AnsiCodePageComesFromTheEnvironment) {
    static const struct {
        const char* setting; // null: unset
        UINT expected;
    } kCases[] = {{nullptr, CP_UTF8}, {"1252", CP_WINDOWS_1252}, {"65001", CP_UTF8}, {"437", CP_UTF8}};
    for (const auto& c : kCases) {
        if (c.setting == nullptr) {
            unsetenv("PONDWICK_ACP");
        } else {
            setenv("PONDWICK_ACP", c.setting, 1);
        }
        EXPECT_EQ(GetACP(), c.expected) << (c.setting ? c.setting : "unset");
    }
    // CP_ACP follows the setting.
    setenv("PONDWICK_ACP", "1252", 1);
    char byte = 0;
    // With the setting at 1252, CP_ACP turns U+00E9 into the single byte 0xE9.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, TEXT("\u00E9"), 1, &byte, 1, nullptr, nullptr), 1);
    EXPECT_EQ(static_cast<unsigned char>(byte), 0xE9);
    unsetenv("PONDWICK_ACP");
}

TEST(CodePage, WideToBytesMarksWhatItCouldNotRepresent) {
    // With WC_NO_BEST_FIT_CHARS, a character with no exact 1252 byte becomes the default character
    // ('?' unless one is given) and sets usedDefault. A surrogate pair counts as one character.
    static const struct {
        UINT codePage;
        WString wide;
        const char* defaultChar;
        std::string expected;
        BOOL usedDefault;
    } kCases[] = {
        {CP_WINDOWS_1252, TEXT("caf\u00E9"), nullptr, "caf\xE9", FALSE},
        {CP_WINDOWS_1252, TEXT("\u20AC\u2122\u0178"), nullptr, "\x80\x99\x9F", FALSE},
        {CP_WINDOWS_1252, TEXT("\u03A9mega"), nullptr, "?mega", TRUE},
        {CP_WINDOWS_1252, TEXT("\u0100"), "#", "#", TRUE},         // no best fit to 'A'
        {CP_WINDOWS_1252, TEXT("\U0001F600"), nullptr, "?", TRUE}, // one character, one default
    };
    for (const auto& c : kCases) {
        char bytes[16] = {};
        // Starts at 2, neither TRUE nor FALSE, so the check proves the call wrote it.
        BOOL used = 2;
        const int n =
            WideCharToMultiByte(c.codePage, WC_NO_BEST_FIT_CHARS, c.wide.data(),
                                static_cast<int>(c.wide.size()), bytes, sizeof bytes, c.defaultChar, &used);
        // A failing call returns 0, and n is clamped so that the string is never built with a
        // negative length.
        EXPECT_EQ(std::string(bytes, n > 0 ? n : 0), c.expected) << c.codePage << " " << c.expected;
        EXPECT_EQ(used, c.usedDefault) << c.codePage << " " << c.expected;
        // A sizing call answers the same length.
        EXPECT_EQ(WideCharToMultiByte(c.codePage, WC_NO_BEST_FIT_CHARS, c.wide.data(),
                                      static_cast<int>(c.wide.size()), nullptr, 0, c.defaultChar, nullptr),
                  n);
    }
}

// UTF-8 takes no flag but WC_ERR_INVALID_CHARS and no default-character argument, as on Windows: a call that
// works in 1252 fails outright there, which is what the system's code must be seen to avoid.
TEST(CodePage, Utf8RefusesTheFlagsAndDefaultCharactersOfOtherCodePages) {
    // Two UTF-16 units: a high surrogate with no partner, then 'x'.
    const WString unpaired = WString(1, WCHAR(0xD800)) + TEXT("x");
    const char star = '*';
    // Only its address matters, to ask whether the default was used.
    BOOL used = FALSE;
    static const struct {
        const char* what;
        DWORD flags;
        bool passDefaultChar;
        bool askUsedDefault;
        DWORD error;
    } kRefused[] = {
        {"best fit flag", WC_NO_BEST_FIT_CHARS, false, false, ERROR_INVALID_FLAGS},
        {"best fit flag, asking for the default", WC_NO_BEST_FIT_CHARS, false, true, ERROR_INVALID_FLAGS},
        {"asking whether the default was used", 0, false, true, ERROR_INVALID_PARAMETER},
        {"a default character", 0, true, false, ERROR_INVALID_PARAMETER},
        {"a default character, strict", WC_ERR_INVALID_CHARS, true, false, ERROR_INVALID_PARAMETER},
    };
    // CP_ACP with the setting at 65001 resolves to UTF-8, so it must refuse exactly what CP_UTF8
    // refuses.
    for (const UINT codePage : {CP_UTF8, CP_ACP}) {
        setenv("PONDWICK_ACP", "65001", 1);
        for (const auto& c : kRefused) {
            SCOPED_TRACE(testing::Message() << codePage << " " << c.what);
            char bytes[8] = {};
            // Cleared before each call so that a stale error code cannot satisfy the check.
            SetLastError(0);
            EXPECT_EQ(WideCharToMultiByte(codePage, c.flags, TEXT("abc"), 3, bytes, sizeof bytes,
                                          c.passDefaultChar ? &star : nullptr,
                                          c.askUsedDefault ? &used : nullptr),
                      0);
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    unsetenv("PONDWICK_ACP");

    // What it allows: without the flag an unpaired surrogate becomes U+FFFD; with it, the call fails.
    char bytes[16] = {};
    // U+FFFD takes three bytes in UTF-8 and 'x' takes one, which gives 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, unpaired.data(), 2, bytes, sizeof bytes, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes, 4), "\xEF\xBF\xBDx");
    SetLastError(0);
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, unpaired.data(), 2, nullptr, 0, nullptr, nullptr),
        0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // Six UTF-16 units (four for the word, two for the surrogate pair) become 3 + 2 + 4 = 9 bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, TEXT("caf\u00E9\U0001F600"), 6, bytes,
                                  sizeof bytes, nullptr, nullptr),
              9);
    EXPECT_EQ(std::string(bytes, 9), "caf\xC3\xA9\xF0\x9F\x98\x80");
    // And the flag belongs to UTF-8 alone.
    SetLastError(0);
    // The same strict flag that UTF-8 accepts is refused for 1252.
    EXPECT_EQ(WideCharToMultiByte(CP_WINDOWS_1252, WC_ERR_INVALID_CHARS, TEXT("abc"), 3, bytes, sizeof bytes,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(CodePage, BytesToWideRejectsInvalidSequencesOnlyWhenAsked) {
    static const struct {
        UINT codePage;
        std::string bytes;
        WString lenient; // without MB_ERR_INVALID_CHARS
        bool valid;      // with it
    } kCases[] = {
        {CP_UTF8, "caf\xC3\xA9", TEXT("caf\u00E9"), true},
        {CP_UTF8, "\xF0\x9F\x98\x80", TEXT("\U0001F600"), true},
        {CP_UTF8, "a\xC3(", TEXT("a\uFFFD("), false},                 // broken sequence
        {CP_UTF8, "\xC0\xAF", TEXT("\uFFFD\uFFFD"), false},           // overlong
        {CP_UTF8, "\xED\xA0\x80", TEXT("\uFFFD\uFFFD\uFFFD"), false}, // encoded surrogate
        {CP_UTF8, "\xE2\x82", TEXT("\uFFFD\uFFFD"), false},           // cut short
        {CP_WINDOWS_1252, "\x80\xE9", TEXT("\u20AC\u00E9"), true},
        {CP_WINDOWS_1252, "x\x81", TEXT("x\u0081"), false}, // undefined in the code page
    };
    for (const auto& c : kCases) {
        WCHAR wide[16] = {};
        // Each case is converted twice: leniently, compared with the table, and then strictly. A
        // strict call must give the same count for valid input and fail with
        // ERROR_NO_UNICODE_TRANSLATION otherwise.
        const int n =
            MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16);
        // The lenient result shows how many replacements are made, for example one U+FFFD per byte
        // of the overlong pair.
        EXPECT_EQ(WString(wide, n > 0 ? n : 0), c.lenient) << c.codePage << " " << c.bytes;
        SetLastError(0);
        const int strict = MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                               static_cast<int>(c.bytes.size()), wide, 16);
        if (c.valid) {
            EXPECT_EQ(strict, n) << c.bytes;
        } else {
            EXPECT_EQ(strict, 0) << c.bytes;
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.bytes;
        }
    }
}

TEST(CodePage, SizingAndShortBuffersFollowThePlatformContract) {
    // -1 counts the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, TEXT("\u00E9t\u00E9"), -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, nullptr, 0), 4);

    char bytes[4];
    SetLastError(0);
    // The conversion needs six bytes, more than the count given, so it fails instead of
    // truncating.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, TEXT("\u00E9t\u00E9"), -1, bytes, 5, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    WCHAR wide[3];
    SetLastError(0);
    // Four single-byte characters cannot fit into three WCHARs.
    EXPECT_EQ(MultiByteToWideChar(CP_WINDOWS_1252, 0, "abcd", 4, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // The code page 437 is refused outright, the best-fit flag is refused for UTF-8, and lengths
    // of 0 and -2 are refused because only -1 or a positive count is valid.
    static const struct {
        UINT codePage;
        DWORD flags;
        int length;
        DWORD error;
    } kBadCalls[] = {
        {437, 0, 1, ERROR_INVALID_PARAMETER},
        {CP_UTF8, WC_NO_BEST_FIT_CHARS, 1, ERROR_INVALID_FLAGS},
        {CP_UTF8, 0, 0, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, -2, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : kBadCalls) {
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(c.codePage, c.flags, TEXT("a"), c.length, bytes, 4, nullptr, nullptr),
                  0);
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        // The byte-to-wide call gets its own nonzero flag value, which UTF-8 must refuse with the
        // same error.
        EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags != 0 ? 0x80 : 0, "a", c.length, wide, 3), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(CodePage, Utf8HelpersRoundTripAndReplaceWhatIsBroken) {
    const WString text = TEXT("Caf\u00E9 \U0001F600 \u20AC");
    // The round trip covers a BMP accent, a surrogate pair and the euro sign.
    EXPECT_EQ(pondwick::os::Utf8ToUtf16(pondwick::os::Utf16ToUtf8(text)), text);
    EXPECT_EQ(pondwick::os::Utf8ToUtf16("a\xFF"), TEXT("a\uFFFD"));
    // A lone high surrogate becomes the three-byte encoding of U+FFFD.
    EXPECT_EQ(pondwick::os::Utf16ToUtf8(WString(1, WCHAR(0xD83D))), "\xEF\xBF\xBD");
}

} // namespace
