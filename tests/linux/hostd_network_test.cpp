// Choosing the hotspot's subnet, and the records that let sharing undo only what it changed.
#include "hostd/ShareRecords.h"
#include "hostd/Subnet.h"

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// A text that does not parse fails the test with that text and is left out, so a typo in a case
// shows up rather than quietly changing the used set.
std::vector<Ipv4Prefix> Prefixes(const std::vector<std::string>& texts) {
    std::vector<Ipv4Prefix> prefixes;
    for (const std::string& text : texts) {
        const auto prefix = ParseIpv4Prefix(text);
        EXPECT_TRUE(prefix) << text;
        if (prefix) {
            prefixes.push_back(*prefix);
        }
    }
    return prefixes;
}

TEST(PickFreeSubnet, TakesTheFirstPrivateSlash24NoNetworkOfTheComputerOverlaps) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "192.168.137.0/24"},
        // A default route is no use of any subnet.
        {{"0.0.0.0/0", "198.51.100.0/24", "127.0.0.0/8"}, "192.168.137.0/24"},
        {{"192.168.137.0/24"}, "192.168.138.0/24"},
        // An upstream address alone (a host route, or the address's own network).
        {{"192.168.137.77/32"}, "192.168.138.0/24"},
        {{"192.168.137.0/24", "192.168.138.0/25"}, "192.168.139.0/24"},
        // A wider network holding it.
        {{"192.168.136.0/22"}, "192.168.140.0/24"},
        {{"192.168.255.0/24", "192.168.128.0/17"}, "192.168.0.0/24"},
        {{"192.168.0.0/16"}, "172.16.137.0/24"},
        {{"192.168.0.0/16", "172.16.0.0/12"}, "10.0.137.0/24"},
        {{"192.168.0.0/16", "172.16.0.0/12", "10.0.0.0/9"}, "10.128.137.0/24"},
    };
    for (const auto& [used, expected] : cases) {
        const auto subnet = PickFreeSubnet(Prefixes(used));
        // ASSERT stops at the first case that finds nothing, and the streamed expected value names
        // that case.
        ASSERT_TRUE(subnet) << expected;
        EXPECT_EQ(subnet->network, expected);
    }
    // With all three private ranges taken there is no /24 left, and the result is empty.
    EXPECT_FALSE(PickFreeSubnet(Prefixes({"192.168.0.0/16", "172.16.0.0/12", "10.0.0.0/8"})));
}

TEST(DescribeSubnet, GivesTheHostTheFirstAddressAndDevicesTheRest) {
    // DescribeSubnet takes the network address. The host gets .1 and leases run .2 to .254,
    // leaving .0 and .255 out. The reverse zone is the three network octets in reverse order.
    const PrivateSubnet subnet = DescribeSubnet(ParseIpv4Prefix("172.16.137.0/24")->address);
    EXPECT_EQ(subnet.address, "172.16.137.1");
    EXPECT_EQ(subnet.addressWithPrefix, "172.16.137.1/24");
    EXPECT_EQ(subnet.firstLease, "172.16.137.2");
    EXPECT_EQ(subnet.lastLease, "172.16.137.254");
    EXPECT_EQ(subnet.netmask, "255.255.255.0");
    EXPECT_EQ(subnet.reverseZone, "137.16.172.in-addr.arpa");
}

TEST(ParseRouteTable, ReadsTheKernelsHexadecimalRoutesOfOtherInterfaces) {
    const std::string text =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "up0\t00000000\t016433C6\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "up0\t0089A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "vpn0\t0000A8C0\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
        "hs0\t008AA8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "bad\tzz\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    // The hs0 row is left out because it is the named interface, and the row with the address zz
    // is dropped. That leaves up0's default route, up0's /24 and vpn0's /16, in file order.
    const auto routes = ParseRouteTable(text, "hs0");
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(FormatIpv4(routes[0].address) + "/" + std::to_string(routes[0].length), "0.0.0.0/0");
    EXPECT_EQ(FormatIpv4(routes[1].address) + "/" + std::to_string(routes[1].length), "192.168.137.0/24");
    EXPECT_EQ(FormatIpv4(routes[2].address) + "/" + std::to_string(routes[2].length), "192.168.0.0/16");
}

TEST(FlagRecords, RestoreAFlagOnlyWhileItHoldsTheValueSharingSet) {
    // Two records written by FormatFlagRecords, followed by three hand-written lines. The
    // two-field wlan0 line is read with set "1". The ';' name and eth0's before value of 2 are
    // refused, which leaves three records.
    const std::vector<FlagRecord> records = ParseFlagRecords(
        FormatFlagRecords({{"up0", "0", "1"}, {"hs0", "1", "1"}}) + "wlan0 0\n" // an earlier version's line
                                                                    "bad;name 0 1\n" // never written by us
                                                                    "eth0 2 1\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].interface, "wlan0");
    EXPECT_EQ(records[2].set, "1");
    struct Case {
        FlagRecord record;
        std::string current;
        std::optional<std::string> restored;
    };
    // A value is restored only when the interface still holds what sharing set and sharing
    // actually changed it, that is, before differs from set.
    for (const Case& c : std::vector<Case>{
             {{"up0", "0", "1"}, "1", "0"},
             // Changed back by someone else since, or a new interface of that name: theirs stays.
             {{"up0", "0", "1"}, "0", std::nullopt},
             // It was as wanted already: nothing to undo.
             {{"hs0", "1", "1"}, "1", std::nullopt},
             {{"hs0", "1", "1"}, "0", std::nullopt},
             // The interface is gone.
             {{"up0", "0", "1"}, "", std::nullopt},
         }) {
        // ValueToRestore gives an optional, so std::nullopt here means leave the flag as it is.
        EXPECT_EQ(ValueToRestore(c.record, c.current), c.restored)
            << c.record.interface << " " << c.record.before << "->" << c.record.set << " now " << c.current;
    }
}

TEST(AddressRecord, NamesTheInterfaceAndTheAddressAdded) {
    // FormatAddressRecord and ParseAddressRecord round-trip the interface and its address with
    // prefix.
    const auto record = ParseAddressRecord(FormatAddressRecord({"hs0", "192.168.138.1/24"}));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->interface, "hs0");
    EXPECT_EQ(record->addressWithPrefix, "192.168.138.1/24");
    // An earlier version recorded the interface alone, for its one address.
    EXPECT_EQ(ParseAddressRecord("wlan0\n")->addressWithPrefix, "192.168.137.1/24");
    // Refused: empty text, an address without a prefix length, a non-address, and a ';' in the
    // interface name.
    for (const char* text : {"", "hs0 192.168.138.1", "hs0 nonsense/24", "h;s0 192.168.138.1/24"}) {
        EXPECT_FALSE(ParseAddressRecord(text)) << text;
    }
}

} // namespace
} // namespace pondwick::hostd
