/*
 * Tests HRESULT_FROM_WIN32 and the GUID helpers: text form, parsing and comparison.
 */
#include "platform/win/errors.h"
#include "platform/win/guid.h"

#include <gtest/gtest.h>

namespace {

// Positive codes become 0x80070000 plus their low 16 bits; zero and negative values pass
// unchanged, as 0x80004005 read as a signed 32-bit value shows.
TEST(Win32ErrorRule, ConvertsPositiveCodesAndPassesTheRest) {
    static const struct {
        std::int64_t code;
        std::uint32_t expected;
    } kCases[] = {
        {0, 0},
        {ERROR_INVALID_STATE, 0x8007139F},
        {ERROR_INVALID_PARAMETER, 0x80070057},
        {0x12345, 0x80072345}, // only the low 16 bits survive
        {static_cast<std::int32_t>(0x80004005u), 0x80004005},
        {-1, 0xFFFFFFFF},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(c.code)), c.expected) << c.code;
    }
}

TEST(Guid, TextFormRoundTripsAndComparesByBytes) {
    const GUID g{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    const std::string text = GuidToString(g);
    // Braces, upper-case hex, and Data4 split as two bytes, then six.
    EXPECT_EQ(text, "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    // Parsing accepts the form without braces and in lower case.
    const auto parsed = GuidFromString("12345678-9abc-def0-0123-456789abcdef");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(IsEqualGUID(*parsed, g));
    EXPECT_FALSE(GuidFromString("{12345678-9ABC-DEF0-0123-456789ABCDEG}").has_value());
    EXPECT_FALSE(GuidFromString("12345678").has_value());
    GUID other = g;
    other.Data4[7] ^= 1;
    EXPECT_FALSE(other == g);
}

} // namespace
