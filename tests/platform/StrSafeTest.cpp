/*
 * Tests StringCchPrintfW: the conversions it formats, and how it reports text that was cut to fit
 * and invalid arguments.
 */
#include "platform/os/strsafe.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StringCchPrintfW, FormatsTheConversionsInUse) {
    WCHAR buffer[64];
    // Formats into the 64-character buffer, expects S_OK and returns the result as a WString.
    const auto format = [&buffer](auto... args) {
        EXPECT_EQ(StringCchPrintfW(buffer, 64, args...), S_OK);
        return WString(buffer);
    };
    EXPECT_EQ(format(TEXT("[%02d/%04d:%2d] %ws"), 7, 2021, 5, TEXT("x")), TEXT("[07/2021: 5] x"));
    EXPECT_EQ(format(TEXT("%s. Error code %x."), TEXT("Failed"), 0x8007139Fu),
              TEXT("Failed. Error code 8007139f."));
    // The sign counts toward the width: %03d of -5 gives -05, while %-3d pads 4 on the right.
    EXPECT_EQ(format(TEXT("%d|%-3d|%03d|%X"), -1, 4, -5, 255), TEXT("-1|4  |-05|FF"));
    EXPECT_EQ(format(TEXT("%ws and %%"), static_cast<LPCWSTR>(nullptr)), TEXT("(null) and %"));
    // A conversion it does not know reads no argument and is copied as written.
    EXPECT_EQ(format(TEXT("100%q%")), TEXT("100%q%"));
}

TEST(StringCchPrintfW, CutsLongTextAndSaysSo) {
    WCHAR buffer[8];
    // Twelve characters go into 8: seven are kept plus the terminator, and the return value
    // reports the cut.
    EXPECT_EQ(StringCchPrintfW(buffer, 8, TEXT("%ws"), TEXT("abcdefghijkl")), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(WString(buffer), TEXT("abcdefg"));
    EXPECT_EQ(StringCchPrintfW(buffer, 8, TEXT("abcdefg")), S_OK);
    EXPECT_EQ(StringCchPrintfW(nullptr, 8, TEXT("x")), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintfW(buffer, 0, TEXT("x")), STRSAFE_E_INVALID_PARAMETER);
}

} // namespace
