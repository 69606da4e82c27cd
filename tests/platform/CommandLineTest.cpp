/*
 * Checks SplitCommandLine against a table of command lines and the words each should give, under
 * the Windows run time's rules for quotes and backslashes.
 */
#include "platform/process/process.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Backslashes are literal unless they come before a quote: an odd count gives a literal quote,
// while an even count is halved and the quote closes. A doubled quote inside quotes is literal, an
// unterminated quote runs to the end, quoted text joins the text beside it into one word, and a
// blank line gives no words.
TEST(CommandLine, SplitsAsTheRunTimeDoes) {
    static const struct {
        WString line;
        std::vector<WString> words;
    } kCases[] = {
        {TEXT("arp -a"), {TEXT("arp"), TEXT("-a")}},
        {TEXT("  netsh   wlan\tset  "), {TEXT("netsh"), TEXT("wlan"), TEXT("set")}},
        {TEXT(""), {}},
        {TEXT("   "), {}},
        {TEXT("sh -c \"echo one; echo two\""), {TEXT("sh"), TEXT("-c"), TEXT("echo one; echo two")}},
        {TEXT("\"C:\\Program Files\\x.exe\" a"), {TEXT("C:\\Program Files\\x.exe"), TEXT("a")}},
        {TEXT("p\\ a\\\\b"), {TEXT("p\\"), TEXT("a\\\\b")}},          // no escapes in the program name
        {TEXT("p a\\\"b"), {TEXT("p"), TEXT("a\"b")}},                // odd backslashes: literal quote
        {TEXT("p \"a\\\\\" b"), {TEXT("p"), TEXT("a\\"), TEXT("b")}}, // even backslashes: quote closes
        {TEXT("p \"\" x"), {TEXT("p"), TEXT(""), TEXT("x")}},         // an empty argument
        {TEXT("p \"a \"\"quoted\"\" b\""), {TEXT("p"), TEXT("a \"quoted\" b")}},
        {TEXT("p ab\"c d\"e"), {TEXT("p"), TEXT("abc de")}},
        {TEXT("p \"unterminated arg"), {TEXT("p"), TEXT("unterminated arg")}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(pondwick::process::SplitCommandLine(c.line), c.words);
    }
}

} // namespace
