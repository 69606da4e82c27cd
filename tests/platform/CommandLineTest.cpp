#include "platform/process/process.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsAsTheRunTimeDoes) {
    static const struct {
        std::u16string line;
        std::vector<std::u16string> words;
    } kCases[] = {
        {u"arp -a", {u"arp", u"-a"}},
        {u"  netsh   wlan\tset  ", {u"netsh", u"wlan", u"set"}},
        {u"", {}},
        {u"   ", {}},
        {u"sh -c \"echo one; echo two\"", {u"sh", u"-c", u"echo one; echo two"}},
        {u"\"C:\\Program Files\\x.exe\" a", {u"C:\\Program Files\\x.exe", u"a"}},
        {u"p\\ a\\\\b", {u"p\\", u"a\\\\b"}},     // no escapes in the program name
        {u"p a\\\"b", {u"p", u"a\"b"}},           // odd backslashes: literal quote
        {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}}, // even backslashes: quote closes
        {u"p \"\" x", {u"p", u"", u"x"}},         // an empty argument
        {u"p \"a \"\"quoted\"\" b\"", {u"p", u"a \"quoted\" b"}},
        {u"p ab\"c d\"e", {u"p", u"abc de"}},
        {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(pondwick::process::SplitCommandLine(c.line), c.words);
    }
}

} // namespace
