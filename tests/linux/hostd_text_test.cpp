// The texts the service writes for nftables and reads from the kernel and dnsmasq.
#include "hostd/Interfaces.h"
#include "hostd/NatRules.h"
#include "hostd/Neighbours.h"
#include "service/Text.h"

#include <set>
#include <tuple>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Checks several text functions by feeding each a literal input and comparing the output exactly.
// They are: the nftables ruleset the service writes, how it reads an nft table listing, the
// kernel's ARP table, dnsmasq lease lines, and the GUIDs it derives from interface names. Any
// change in spacing, quoting or rule order in NatRulesetText fails the first check.
TEST(NatRulesetText, CreatesItsMarkedTableWithMasqueradeForwardingAndInputForThePrivateSubnet) {
    // Rules apply in order. In forward, blocked senders are dropped first, and the usage sets are
    // updated before the accept rules, so every forwarded packet of the subnet is counted. After
    // that, anything else to or from wlan0 is dropped, and eth0 may only answer established
    // connections. In input, the private side reaches only DNS, DHCP and ICMP, and traffic for the
    // subnet arriving on any interface other than lo or wlan0 is dropped.
    EXPECT_EQ(
        NatRulesetText("eth0", "wlan0", "192.168.138.0/24"),
        "create table ip pondwick { comment \"pondwick-hostd: connection sharing\"; }\n"
        "table ip pondwick {\n"
        "\tset usage_up {\n\t\ttype ether_addr\n\t\tsize 4096\n\t\tflags dynamic\n\t\tcounter\n\t}\n"
        "\tset usage_down {\n\t\ttype ipv4_addr\n\t\tsize 4096\n\t\tflags dynamic\n\t\tcounter\n\t}\n"
        "\tset blocked {\n\t\ttype ether_addr\n\t}\n"
        "\tchain postrouting {\n"
        "\t\ttype nat hook postrouting priority srcnat; policy accept;\n"
        "\t\tip saddr 192.168.138.0/24 oifname \"eth0\" counter masquerade\n"
        "\t}\n"
        "\tchain forward {\n"
        "\t\ttype filter hook forward priority filter; policy accept;\n"
        "\t\tiifname \"wlan0\" ether saddr @blocked drop\n"
        "\t\tiifname \"wlan0\" oifname \"eth0\" ip saddr 192.168.138.0/24 update @usage_up { ether saddr }\n"
        "\t\tiifname \"eth0\" oifname \"wlan0\" ip daddr 192.168.138.0/24 ct state established,related "
        "update @usage_down { ip daddr }\n"
        "\t\tiifname \"wlan0\" oifname \"eth0\" ip saddr 192.168.138.0/24 accept\n"
        "\t\tiifname \"eth0\" oifname \"wlan0\" ip daddr 192.168.138.0/24 ct state established,related "
        "accept\n"
        "\t\tiifname \"wlan0\" drop\n"
        "\t\toifname \"wlan0\" drop\n"
        "\t\tiifname \"eth0\" ct state != { established, related } drop\n"
        "\t}\n"
        "\tchain input {\n"
        "\t\ttype filter hook input priority filter; policy accept;\n"
        "\t\tiifname \"wlan0\" ether saddr @blocked drop\n"
        "\t\tiifname \"wlan0\" ct state established,related accept\n"
        "\t\tiifname \"wlan0\" udp dport { 53, 67 } accept\n"
        "\t\tiifname \"wlan0\" tcp dport 53 accept\n"
        "\t\tiifname \"wlan0\" ip protocol icmp accept\n"
        "\t\tiifname \"wlan0\" reject with icmp type admin-prohibited\n"
        "\t\tiifname != { \"lo\", \"wlan0\" } ip daddr 192.168.138.0/24 drop\n"
        "\t}\n"
        "}\n");
}

// A table made while devices are blocked drops them from its first packet.
TEST(NatRulesetText, StartsWithTheBlockedDevices) {
    // Blocked addresses appear in lower case and in the order given, not sorted: 0b comes before
    // 01.
    const std::string text = NatRulesetText("eth0", "wlan0", "192.168.137.0/24",
                                            {{0x02, 0xAA, 0, 0, 0, 0x0B}, {0x02, 0xAA, 0, 0, 0, 0x01}});
    EXPECT_NE(text.find("\tset blocked {\n\t\ttype ether_addr\n\t\telements = { 02:aa:00:00:00:0b, "
                        "02:aa:00:00:00:01 }\n\t}\n"),
              std::string::npos)
        << text;
}

// Each case must give an empty string instead of a ruleset. The cases are: a quote, brace or space
// in a name, the same interface on both sides, an empty name, and a 16-character name, one longer
// than the kernel allows. On the subnet side they are: a subnet with host bits set, trailing text,
// a zero-padded prefix length, the whole address space, or no subnet.
TEST(NatRulesetText, RefusesNamesAndSubnetsThatCouldChangeTheRules) {
    // The kernel allows quotes, braces and semicolons in interface names.
    for (const auto& [pub, priv, subnet] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"eth0\"; flush ruleset;", "wlan0", "192.168.137.0/24"},
             {"eth0", "wl}an", "192.168.137.0/24"},
             {"eth 0", "wlan0", "192.168.137.0/24"},
             {"eth0", "eth0", "192.168.137.0/24"},
             {"", "wlan0", "192.168.137.0/24"},
             {"abcdefghijklmnop", "wlan0", "192.168.137.0/24"},
             {"eth0", "wlan0", "192.168.137.1/24"},
             {"eth0", "wlan0", "192.168.137.0/24 accept"},
             {"eth0", "wlan0", "192.168.137.0/024"},
             {"eth0", "wlan0", "0.0.0.0/0"},
             {"eth0", "wlan0", ""},
         }) {
        EXPECT_EQ(NatRulesetText(pub, priv, subnet), "") << pub << " / " << priv << " / " << subnet;
    }
}

// Only a table whose first line after the header is the exact comment counts as ours. The comment
// inside a chain, or a shorter comment, makes the table foreign.
TEST(ReadTableListing, TouchesOnlyATableThatCarriesOurMarkFirst) {
    const std::string ours = "table ip pondwick { # handle 7\n"
                             "\tcomment \"pondwick-hostd: connection sharing\"\n"
                             "\tchain input { # handle 1\n";
    for (const auto& [status, listing, owner, handle] :
         std::vector<std::tuple<int, std::string, TableOwner, std::string>>{
             {0, ours, TableOwner::kOurs, "7"},
             // An administrator's table, empty or with chains of its own, even one whose chain carries our
             // words.
             {0, "table ip pondwick { # handle 3\n}\n", TableOwner::kForeign, "3"},
             {0,
              "table ip pondwick { # handle 4\n\tchain a { # handle 1\n"
              "\t\tcomment \"pondwick-hostd: connection sharing\"\n",
              TableOwner::kForeign, "4"},
             {0, "table ip pondwick { # handle 5\n\tcomment \"pondwick-hostd\"\n", TableOwner::kForeign, "5"},
             {1, "Error: No such file or directory\nlist table ip pondwick\n", TableOwner::kAbsent, ""},
             // nft that could not run, or printed what we do not know: nothing is touched.
             {-1, "", TableOwner::kUnknown, ""},
             {1, "Error: Operation not permitted\n", TableOwner::kUnknown, ""},
             {0, "table ip pondwick {\n\tcomment \"pondwick-hostd: connection sharing\"\n",
              TableOwner::kUnknown, ""},
             {0, "table ip pondwick { # handle 7 8\n", TableOwner::kUnknown, ""},
             {0, "table ip pondwick { # handle 7", TableOwner::kUnknown, ""},
         }) {
        // A handle comes back whenever the header carries exactly one, even for a foreign table. A
        // header with no handle, two handles or no line end makes the owner unknown. So do a
        // failed nft run and any error other than a missing table.
        const TableFound found = ReadTableListing(status, listing);
        EXPECT_EQ(found.owner, owner) << listing;
        EXPECT_EQ(found.handle, handle) << listing;
    }
}

// Only rows for the named device whose flags mark a complete entry are kept. The eth0 row is
// dropped, and so is the 0x0 row with its all-zero address. The 0x6 row is kept and read as
// permanent.
TEST(ParseArpTable, ListsTheCompleteEntriesOfOneInterface) {
    const std::string text =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.137.23   0x1         0x2         02:aa:00:00:00:01     *        hs0\n"
        "10.0.0.1         0x1         0x2         52:54:00:12:34:56     *        eth0\n"
        "192.168.137.24   0x1         0x0         00:00:00:00:00:00     *        hs0\n"
        "192.168.137.25   0x1         0x6         02:aa:00:00:00:02     *        hs0\n"
        "garbage line\n";
    const auto table = ParseArpTable(text, "hs0");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].ip, "192.168.137.23");
    EXPECT_EQ(service::FormatMac(table[0].mac), "02-AA-00-00-00-01");
    EXPECT_FALSE(table[0].permanent);
    EXPECT_EQ(table[1].ip, "192.168.137.25");
    EXPECT_TRUE(table[1].permanent);
    // The device must match in full: hs does not select hs0.
    EXPECT_TRUE(ParseArpTable(text, "hs").empty());
}

TEST(LeaseHostName, AnswersPlainHostNamesOfLeasedAddressesOnly) {
    const std::string leases = "1700000000 02:aa:00:00:00:01 192.168.137.23 phone-1 01:02:aa:00:00:00:01\n"
                               "1700000000 02:aa:00:00:00:02 192.168.137.24 * *\n"
                               "1700000000 02:aa:00:00:00:03 192.168.137.25 a;rm * \n"
                               "1700000000 02:aa:00:00:00:04 192.168.137.26 laptop.lan *\n";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"192.168.137.23", "phone-1"},    {"192.168.137.24", std::nullopt}, {"192.168.137.25", std::nullopt},
        {"192.168.137.26", "laptop.lan"}, {"192.168.137.2", std::nullopt},  {"192.168.137", std::nullopt},
    };
    for (const auto& [ip, name] : cases) {
        EXPECT_EQ(LeaseHostName(leases, ip), name) << ip;
    }
}

TEST(InterfaceGuid, IsStablePerNameAndDistinctBetweenNames) {
    EXPECT_EQ(GuidToString(InterfaceGuid("wlan0")), GuidToString(InterfaceGuid("wlan0")));
    std::set<std::string> seen;
    for (const char* name : {"wlan0", "wlan1", "eth0", "eth1", "hs0", "up0", "br0", "veth-a", "veth-b"}) {
        const std::string text = GuidToString(InterfaceGuid(name));
        // The set fails on any two names that map to the same GUID.
        EXPECT_TRUE(seen.insert(text).second) << name;
        EXPECT_EQ(text[15], '5') << text; // a name-based GUID
    }
}

} // namespace
} // namespace pondwick::hostd
