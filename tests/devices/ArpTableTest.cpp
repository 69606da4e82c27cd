/*
 * Tests reading address-resolution table text. WidenArpOutput turns bytes into wide characters one
 * for one. FindIpAddressInArpTable returns the Internet address that stands before a given
 * physical address, or an empty view when there is none. The text splits into pieces at spaces
 * only, so line breaks and tabs stay inside the pieces next to them.
 */
#include "clients/ArpTable.h"

#include <gtest/gtest.h>

namespace {

// Tables in the layout the resolver reads, with the line breaks the tool prints.
constexpr char kTwoInterfaces[] = "\r\n"
                                  "Interface: 10.0.0.7 --- 0x4\r\n"
                                  "  Internet Address      Physical Address      Type\r\n"
                                  "  10.0.0.1              52-54-00-12-35-02     dynamic\r\n"
                                  "  10.0.0.255            ff-ff-ff-ff-ff-ff     static\r\n"
                                  "\r\n"
                                  "Interface: 192.168.137.1 --- 0x11\r\n"
                                  "  Internet Address      Physical Address      Type\r\n"
                                  "  192.168.137.42        00-1a-2b-3c-4d-5e     dynamic\r\n"
                                  "  192.168.137.255       ff-ff-ff-ff-ff-ff     static\r\n";

// The cases pin these rules. The match must be a piece equal to the address in the same case, so
// "address\r\n" or "x" plus the address never match. The search starts at the beginning, so the
// first row that lists an address wins. The answer is the last non-empty piece before the match,
// and with none the result is empty.
TEST(ArpTable, FindsTheInternetAddressOnTheRowOfThePhysicalAddress) {
    static const struct {
        const char* name;
        const char* table;
        const WCHAR* mac;
        const WCHAR* ip;
    } kCases[] = {
        {"row under the second of two interfaces", kTwoInterfaces, TEXT("00-1a-2b-3c-4d-5e"),
         TEXT("192.168.137.42")},
        {"the first listing of an address under two interfaces wins", kTwoInterfaces,
         TEXT("ff-ff-ff-ff-ff-ff"), TEXT("10.0.0.255")},
        {"any number of spaces between the columns", "  10.1.1.1 00-1a-2b-3c-4d-5e dynamic",
         TEXT("00-1a-2b-3c-4d-5e"), TEXT("10.1.1.1")},
        {"a physical address glued to the next line does not match",
         "  10.1.1.1     00-1a-2b-3c-4d-5e\r\n  10.1.1.2     aa-aa-aa-aa-aa-aa     dynamic",
         TEXT("00-1a-2b-3c-4d-5e"), TEXT("")},
        {"a tab is no separator", "  10.1.1.1\t00-1a-2b-3c-4d-5e     dynamic", TEXT("00-1a-2b-3c-4d-5e"),
         TEXT("")},
        {"a match in the first piece leaves nothing", "00-1a-2b-3c-4d-5e 10.1.1.1", TEXT("00-1a-2b-3c-4d-5e"),
         TEXT("")},
        {"only empty pieces before the match", "    00-1a-2b-3c-4d-5e   dynamic", TEXT("00-1a-2b-3c-4d-5e"),
         TEXT("")},
        {"a line break before the row stays in the previous piece",
         "static\r\n  10.2.2.2   00-1a-2b-3c-4d-5e", TEXT("00-1a-2b-3c-4d-5e"), TEXT("10.2.2.2")},
        {"the address printed in upper case does not match", "  10.1.1.1   00-1A-2B-3C-4D-5E   dynamic",
         TEXT("00-1a-2b-3c-4d-5e"), TEXT("")},
        {"a longer piece containing the address does not match", "  10.1.1.1   x00-1a-2b-3c-4d-5e   dynamic",
         TEXT("00-1a-2b-3c-4d-5e"), TEXT("")},
        {"empty output", "", TEXT("00-1a-2b-3c-4d-5e"), TEXT("")},
        {"the address as the very last piece", "  10.3.3.3  00-1a-2b-3c-4d-5e", TEXT("00-1a-2b-3c-4d-5e"),
         TEXT("10.3.3.3")},
    };
    for (const auto& c : kCases) {
        const WString table = WidenArpOutput(c.table);
        EXPECT_EQ(FindIpAddressInArpTable(table, c.mac), WStringView(c.ip)) << c.name;
    }
}

TEST(ArpTable, HighBytesWidenAsSignedCharactersAndStayInTheirPiece) {
    const std::string bytes = "  10.0.0.\xE9 00-1a-2b-3c-4d-5e";
    const WString wide = WidenArpOutput(bytes);
    ASSERT_EQ(wide.size(), bytes.size());
    // The text "  10.0.0." is nine characters, so index 9 holds the byte 0xE9. As a signed char
    // that is -23, which becomes 0xFFE9 as a 16-bit wide character.
    EXPECT_EQ(wide[9], WCHAR{0xFFE9});
    EXPECT_EQ(wide[2], TEXT('1'));
    EXPECT_EQ(FindIpAddressInArpTable(wide, TEXT("00-1a-2b-3c-4d-5e")), WStringView(TEXT("10.0.0.\xFFE9")));
}

TEST(ArpTable, TheInternetAddressEndsAtANul) {
    // The length 34 covers the whole text past the embedded NUL: 10 characters of spaces and
    // address, the NUL, four of junk, two spaces and the 17-character physical address. The
    // address piece before the match is cut at the NUL.
    const WString table(TEXT("  10.0.0.1\0junk  00-1a-2b-3c-4d-5e"), 34);
    EXPECT_EQ(FindIpAddressInArpTable(table, TEXT("00-1a-2b-3c-4d-5e")), WStringView(TEXT("10.0.0.1")));
}

} // namespace
