// The devices' counters as nft lists them, and the list of blocked devices as the service keeps it.
#include "hostd/UsageCounters.h"
#include "service/BlockList.h"
#include "service/Text.h"

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Tests reading per-device byte counters from nft's JSON listing of the service's table, combining
// the two directions per device, and the block file's format. Listing returns a full listing with
// both usage sets and splices caller text into each set after its stmt. Elements supplies that
// text with a fixed packet count and the given byte counts. The empty string gives a set with no
// elements.
std::string Listing(const std::string& up, const std::string& down) {
    return R"({"nftables": [{"metainfo": {"version": "1.0.6", "json_schema_version": 1}},
        {"table": {"family": "ip", "name": "pondwick", "handle": 7}},
        {"set": {"family": "ip", "name": "usage_up", "table": "pondwick", "type": "ether_addr", "handle": 1,
                 "size": 4096, "flags": ["dynamic"], "stmt": [{"counter": null}])" +
           up + R"(}},
        {"set": {"family": "ip", "name": "usage_down", "table": "pondwick", "type": "ipv4_addr", "handle": 2,
                 "size": 4096, "flags": ["dynamic"], "stmt": [{"counter": null}])" +
           down + R"(}},
        {"set": {"family": "ip", "name": "blocked", "table": "pondwick", "type": "ether_addr", "handle": 3,
                 "elem": ["02:aa:00:00:00:09"]}},
        {"chain": {"family": "ip", "table": "pondwick", "name": "forward", "handle": 4}}]})";
}

// Starts with a comma because it continues the set object that Listing leaves open after stmt.
std::string Elements(const std::vector<std::pair<std::string, std::string>>& elements) {
    std::string text = R"(, "elem": [)";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::string(R"({"elem": {"val": ")") + elements[i].first +
                R"(", "counter": {"packets": 3, "bytes": )" + elements[i].second + "}}}";
    }
    return text + "]";
}

TEST(ParseUsageSets, ReadsTheCountersOfBothSets) {
    // The up element carries 18446744073709551615 bytes, the largest 64-bit value. It must come
    // back exact, not narrowed or read as signed.
    const auto sets = ParseUsageSets(Listing(Elements({{"02:aa:00:00:00:01", "18446744073709551615"}}),
                                             Elements({{"192.168.137.5", "1000"}, {"192.168.137.6", "0"}})));
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->up.size(), 1u);
    EXPECT_EQ(sets->up[0].key, "02:aa:00:00:00:01");
    EXPECT_EQ(sets->up[0].bytes, 18446744073709551615u) << "counters are 64 bits";
    ASSERT_EQ(sets->down.size(), 2u);
    EXPECT_EQ(sets->down[1].key, "192.168.137.6");
}

TEST(ParseUsageSets, RefusesWhatIsNoListingOfTheServicesTable) {
    // Each case lacks something ParseUsageSets requires: valid JSON, the nftables array, both
    // usage sets, or both sets inside the pondwick table.
    static const struct {
        const char* what;
        std::string json;
    } kCases[] = {
        {"not JSON", "table ip pondwick {"},
        {"not the listing", R"({"other": []})"},
        {"no sets (a table of an older service)", R"({"nftables": [{"table": {"name": "pondwick"}}]})"},
        {"a set of that name in another table",
         R"({"nftables": [{"set": {"name": "usage_up", "table": "other"}},
                          {"set": {"name": "usage_down", "table": "pondwick"}}]})"},
    };
    for (const auto& c : kCases) {
        EXPECT_FALSE(ParseUsageSets(c.json)) << c.what;
    }
    // An empty set has no "elem"; an element without a counter (or a strange one) counts nothing.
    const auto sets = ParseUsageSets(Listing(
        "", R"(, "elem": ["192.168.137.9", {"elem": {"val": "192.168.137.8", "counter": {"bytes": -1}}}])"));
    // Both sets exist even though nothing counts, so the result is present and empty rather than
    // absent.
    ASSERT_TRUE(sets);
    EXPECT_TRUE(sets->up.empty());
    EXPECT_TRUE(sets->down.empty());
}

Neighbour Entry(const std::string& ip, BYTE last) {
    return Neighbour{ip, {0x02, 0xAA, 0, 0, 0, last}, false};
}

TEST(CombineUsage, PutsEachDevicesTwoDirectionsTogether) {
    const UsageSets sets{{{"02:aa:00:00:00:01", 200}, {"02:aa:00:00:00:02", 30}},
                         {{"192.168.137.2", 1000}, {"192.168.137.3", 40}, {"192.168.137.99", 5}}};
    // The lease comes first: an address the kernel still gives an older holder counts for its lease's.
    const auto usage =
        CombineUsage(sets, {Entry("192.168.137.2", 1), Entry("192.168.137.3", 3), Entry("192.168.137.2", 7)});
    // Three devices result: 01 with both directions, 02 with uploads only and 03 with downloads
    // only. The 07 entry and the unmatched .99 address add none.
    ASSERT_EQ(usage.size(), 3u);
    EXPECT_EQ(service::FormatMac(usage[0].mac.data()), "02-AA-00-00-00-01");
    EXPECT_EQ(usage[0].received, 1000u);
    EXPECT_EQ(usage[0].sent, 200u);
    EXPECT_EQ(service::FormatMac(usage[1].mac.data()), "02-AA-00-00-00-02");
    EXPECT_EQ(usage[1].received, 0u);
    EXPECT_EQ(usage[1].sent, 30u);
    // Counted by its address only: downloads of a device that has sent nothing through yet.
    EXPECT_EQ(service::FormatMac(usage[2].mac.data()), "02-AA-00-00-00-03");
    EXPECT_EQ(usage[2].received, 40u);
    // 192.168.137.99 belongs to nobody now: left out.
}

TEST(BlockFile, IsHostapdsDenyListAndReadsBackAsWritten) {
    const std::vector<service::MacAddress> macs = {{0x02, 0xAA, 0, 0, 0, 0x0B}, {0x02, 0xAA, 0, 0, 0, 0x01}};
    const std::string text = service::FormatBlockFile(macs);
    // FormatBlockFile writes a first line ahead of the addresses, skipped here. The addresses
    // follow in lower case, one per line, in the order given.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "02:aa:00:00:00:0b\n02:aa:00:00:00:01\n");
    EXPECT_EQ(service::ParseBlockFile(text), macs);
    // What an administrator may have written: comments, blank lines, hostapd's VLAN ids, repeats, junk.
    EXPECT_EQ(service::ParseBlockFile("# kept out\n\n02:AA:00:00:00:0B 5\nnonsense\n02-aa-00-00-00-0b\n"
                                      "02:aa:00:00:00:01\r\n02:aa:00:00:00"),
              macs);
    // The suffix replaces the state file's extension, or is appended when there is none.
    EXPECT_EQ(service::BlockFilePath("/var/lib/pondwick/hostd.state"), "/var/lib/pondwick/hostd.blocked");
    EXPECT_EQ(service::BlockFilePath("/tmp/x/state"), "/tmp/x/state.blocked");
}

} // namespace
} // namespace pondwick::hostd
