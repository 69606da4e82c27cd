#include "platform/os/strsafe.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StringCchPrintfW, FormatsTheConversionsInUse) {
    WCHAR buffer[64];
    const auto format = [&buffer](auto... args) {
        EXPECT_EQ(StringCchPrintfW(buffer, 64, args...), S_OK);
        return std::u16string(buffer);
    };
    EXPECT_EQ(format(u"[%02d/%04d:%2d] %ws", 7, 2021, 5, u"x"), u"[07/2021: 5] x");
    EXPECT_EQ(format(u"%s. Error code %x.", u"Failed", 0x8007139Fu), u"Failed. Error code 8007139f.");
    EXPECT_EQ(format(u"%d|%-3d|%03d|%X", -1, 4, -5, 255), u"-1|4  |-05|FF");
    EXPECT_EQ(format(u"%ws and %%", static_cast<LPCWSTR>(nullptr)), u"(null) and %");
    // A conversion it does not know reads no argument and is copied as written.
    EXPECT_EQ(format(u"100%q%"), u"100%q%");
}

TEST(StringCchPrintfW, CutsLongTextAndSaysSo) {
    WCHAR buffer[8];
    EXPECT_EQ(StringCchPrintfW(buffer, 8, u"%ws", u"abcdefghijkl"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"abcdefg");
    EXPECT_EQ(StringCchPrintfW(buffer, 8, u"abcdefg"), S_OK);
    EXPECT_EQ(StringCchPrintfW(nullptr, 8, u"x"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintfW(buffer, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
}

} // namespace
