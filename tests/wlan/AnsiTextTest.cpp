// Names and keys into the ANSI code page with the flags each code page allows. Built for Windows too, where
// the conversions are the system's own. Wine accepts the flags Windows refuses in UTF-8, so the refusal
// itself is shown against our stand-in (tests/platform); here both show what the allowed calls do.
#include "wlan/AnsiText.h"

#include "platform/os/codepage.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const WString kUnpaired(1, static_cast<WCHAR>(0xD800));

TEST(AnsiText, EachCodePageGetsOnlyTheFlagsItAllows) {
    static const struct {
        UINT codePage;
        WString text;
        UnmappableText unmappable;
        std::string expected; // when the conversion succeeds
        DWORD error;          // when it fails
    } kCases[] = {
        {CP_UTF8, TEXT("caf\u00E9"), UnmappableText::Refuse, "caf\xC3\xA9", 0},
        {CP_UTF8, TEXT("key \U0001F600"), UnmappableText::Refuse, "key \xF0\x9F\x98\x80", 0},
        {CP_UTF8, TEXT("pass") + kUnpaired + TEXT("word"), UnmappableText::Substitute, "pass\xEF\xBF\xBDword",
         0},
        {CP_UTF8,
         TEXT("pass") + kUnpaired + TEXT("word"),
         UnmappableText::Refuse,
         {},
         ERROR_NO_UNICODE_TRANSLATION},
        {CP_UTF8, TEXT("\U0001F600") + kUnpaired, UnmappableText::Refuse, {}, ERROR_NO_UNICODE_TRANSLATION},
        {CP_WINDOWS_1252, TEXT("Euro\u20AC"), UnmappableText::Refuse, "Euro\x80", 0},
        {CP_WINDOWS_1252, TEXT("Snow\u2603"), UnmappableText::Substitute, "Snow?", 0},
        {CP_WINDOWS_1252, TEXT("Snow\u2603"), UnmappableText::Refuse, {}, ERROR_NO_UNICODE_TRANSLATION},
        {CP_WINDOWS_1252, TEXT("\u0100"), UnmappableText::Substitute, "?", 0}, // never the look-alike 'A'
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.codePage << " " << c.expected << " "
                     << (c.unmappable == UnmappableText::Refuse ? "refuse" : "substitute"));
        const int length = static_cast<int>(c.text.size());
        SetLastError(0);
        const int sized = WideToAnsi(c.codePage, c.text.data(), length, nullptr, 0, c.unmappable);
        char bytes[32] = {};
        const int converted =
            WideToAnsi(c.codePage, c.text.data(), length, bytes, sizeof bytes, c.unmappable);
        if (c.error != 0) {
            EXPECT_EQ(sized, 0);
            EXPECT_EQ(converted, 0);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        EXPECT_EQ(sized, static_cast<int>(c.expected.size()));
        ASSERT_EQ(converted, static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(converted)), c.expected);
    }
}

} // namespace
