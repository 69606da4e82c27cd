// The doctor's judgements and its reply, on what the computer would show.
#include "hostd/DoctorChecks.h"
#include "hostd/DoctorFirewall.h"
#include "hostd/DoctorNat.h"
#include "hostd/DoctorSelfTest.h"

#include <linux/nl80211.h>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

using wlansvc::protocol::FormatDiagnosisReply;
using wlansvc::protocol::ParseDiagnosisReply;

// Formatting and parsing must round-trip facts with a line break and advice with quotes and &&, as
// well as empty fields. "FAIL 87", an empty reply and malformed check lines are refused, while a
// bare "OK" is accepted.
TEST(DiagnosisReply, CarriesAnyTextThroughAndRefusesWhatItCannotRead) {
    const std::vector<DiagnosisCheck> checks{
        {"firewall", CheckState::Problem, "table inet f, chain input\ndrops", "Run: sudo nft \"x\" && y"},
        {"upstream", CheckState::Ok, "default route through eth0", ""},
        {"channel", CheckState::Unknown, "", ""},
    };
    // The parser returns an optional; a refused reply is the empty value checked in the loop
    // below.
    const auto back = ParseDiagnosisReply(FormatDiagnosisReply(checks));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ((*back)[i].id, checks[i].id);
        EXPECT_EQ((*back)[i].state, checks[i].state);
        EXPECT_EQ((*back)[i].facts, checks[i].facts);
        EXPECT_EQ((*back)[i].advice, checks[i].advice);
    }
    for (const char* reply : {"FAIL 87", "", "OK\nx maybe - -", "OK\nx ok 4", "OK\nx ok -"}) {
        EXPECT_FALSE(ParseDiagnosisReply(reply)) << reply;
    }
    EXPECT_TRUE(ParseDiagnosisReply("OK"));
}

// A ruleset as `nft -j list ruleset` prints it: one base chain on `hook`, its policy and rules.
std::string Ruleset(const std::string& family, const std::string& table, const std::string& chain,
                    const std::string& hook, const std::string& policy, const std::string& rules,
                    const std::string& extraChain = "") {
    // The ruleset has a metainfo entry, one table, and one base chain with its hook and policy.
    std::string text = R"({"nftables":[{"metainfo":{"version":"1.0.6"}},{"table":{"family":")" + family +
                       R"(","name":")" + table + R"(","handle":1}},{"chain":{"family":")" + family +
                       R"(","table":")" + table + R"(","name":")" + chain +
                       R"(","handle":1,"type":"filter","hook":")" + hook + R"(","prio":0,"policy":")" +
                       policy + R"("}})";
    // The extra chain has no hook, so it is a regular chain. Its name alone (ufw-before-input,
    // DOCKER-USER) is what the cases use to tell which tool owns the table.
    if (!extraChain.empty()) {
        text += R"(,{"chain":{"family":")" + family + R"(","table":")" + table + R"(","name":")" +
                extraChain + R"(","handle":2}})";
    }
    // All rule expressions go into a single rule of the base chain, in the order given.
    if (!rules.empty()) {
        text += R"(,{"rule":{"family":")" + family + R"(","table":")" + table + R"(","chain":")" + chain +
                R"(","handle":3,"expr":[)" + rules + "]}}";
    }
    return text + "]}";
}

// Matches on the incoming interface name: the hotspot's wlan0, and another interface, eth0.
const std::string kFromHotspot = R"({"match":{"op":"==","left":{"meta":{"key":"iifname"}},"right":"wlan0"}})";
const std::string kFromOther = R"({"match":{"op":"==","left":{"meta":{"key":"iifname"}},"right":"eth0"}})";

// CheckFirewall ignores its own table "pondwick", other families such as ip6, and hooks other than
// input and forward. An unconditional drop or reject counts only when no earlier accept names
// wlan0, and a drop behind a match on eth0 does not count. Its advice is given in the terms of the
// tool that owns the table (firewalld, ufw, docker), and text that is not JSON gives Unknown.
TEST(FirewallCheck, FindsAnotherTablesDropAndGivesTheFixInItsOwnTerms) {
    struct Case {
        std::string ruleset;
        CheckState state;
        std::string inFacts;
        std::string inAdvice;
    };
    const std::vector<Case> cases{
        {Ruleset("inet", "guard", "input", "input", "drop", ""), CheckState::Problem,
         "table inet guard, chain input drops the devices' DHCP and DNS",
         "sudo nft insert rule inet guard input iifname \"wlan0\" accept"},
        // An accept that names the hotspot comes before the policy.
        {Ruleset("inet", "guard", "input", "input", "drop", kFromHotspot + R"(,{"accept":null})"),
         CheckState::Ok, "", ""},
        // An accept for another interface does not help; a drop after a match on another one does not hurt.
        {Ruleset("inet", "guard", "input", "input", "drop", kFromOther + R"(,{"accept":null})"),
         CheckState::Problem, "chain input", ""},
        {Ruleset("inet", "guard", "forward", "forward", "accept", kFromOther + R"(,{"drop":null})"),
         CheckState::Ok, "", ""},
        // An unconditional reject at the end of a chain drops as a policy does.
        {Ruleset("ip", "guard", "fwd", "forward", "accept", R"({"counter":null},{"reject":null})"),
         CheckState::Problem, "traffic to the Internet",
         "oifname \"wlan0\" ct state established,related accept"},
        // Our own table, other families and other hooks are not another firewall's input or forwarding.
        {Ruleset("ip", "pondwick", "input", "input", "drop", ""), CheckState::Ok, "", ""},
        {Ruleset("ip6", "guard", "input", "input", "drop", ""), CheckState::Ok, "", ""},
        {Ruleset("inet", "guard", "out", "output", "drop", ""), CheckState::Ok, "", ""},
        {Ruleset("inet", "firewalld", "filter_INPUT", "input", "accept", R"({"reject":null})"),
         CheckState::Problem, "", "sudo firewall-cmd --permanent --zone=nm-shared --change-interface=wlan0"},
        {Ruleset("ip", "filter", "INPUT", "input", "drop", "", "ufw-before-input"), CheckState::Problem, "",
         "sudo ufw allow in on wlan0 to any port 67 proto udp"},
        {Ruleset("ip", "filter", "FORWARD", "forward", "drop", "", "DOCKER-USER"), CheckState::Problem, "",
         "sudo iptables -I DOCKER-USER -i wlan0 -j ACCEPT"},
        {"not json", CheckState::Unknown, "", ""},
    };
    // An empty inFacts or inAdvice is found at position 0 in any string, so those cases check only
    // the state.
    for (const Case& c : cases) {
        const DiagnosisCheck check = CheckFirewall(c.ruleset, "wlan0", "pondwick");
        EXPECT_EQ(check.state, c.state) << c.ruleset;
        EXPECT_NE(check.facts.find(c.inFacts), std::string::npos) << check.facts;
        EXPECT_NE(check.advice.find(c.inAdvice), std::string::npos) << check.advice;
    }
}

TEST(PortCheck, NamesAnotherProgramOnTheHotspotsAddressOrAllAddresses) {
    // Local addresses as the kernel prints them: 0.0.0.0:67, 192.168.137.1:53, 127.0.0.53:53.
    const std::string udp = "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   "
                            "uid  timeout inode ref pointer "
                            "drops\n"
                            "  1: 00000000:0043 00000000:0000 07 00000000:00000000 00:00000000 00000000     "
                            "0        0 111 2 0 0\n"
                            "  2: 0189A8C0:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000     "
                            "0        0 222 2 0 0\n"
                            "  3: 3500007F:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000   "
                            "101        0 333 2 0 0\n";
    // The header line gives no holder, so the three socket lines give three holders.
    std::vector<UdpHolder> holders = ParseProcNetUdp(udp);
    ASSERT_EQ(holders.size(), 3U);
    EXPECT_EQ(FormatIpv4(holders[1].address), "192.168.137.1");
    // The socket table carries no program name or pid, so they are set here to check the wording
    // of the facts.
    holders[0].program = "dhcpd";
    holders[0].pid = 40;
    const std::uint32_t hotspot = holders[1].address;

    const DiagnosisCheck dhcp = CheckPort("dhcp_port", 67, "DHCP", holders, hotspot);
    EXPECT_EQ(dhcp.state, CheckState::Problem);
    EXPECT_EQ(dhcp.facts, "dhcpd (pid 40) holds UDP 67 on all addresses");
    // The second holder listens on the hotspot's own address, port 53.
    EXPECT_EQ(CheckPort("dns_port", 53, "DNS", holders, hotspot).state, CheckState::Problem);
    // The local resolver's 127.0.0.53 is no hotspot address; without an address yet, only "all" counts.
    EXPECT_EQ(CheckPort("dns_port", 53, "DNS", holders, 0).state, CheckState::Ok);
    // The service's own dnsmasq is the hotspot's.
    holders[0].ours = true;
    // Marked as the service's own, the same wildcard holder no longer counts as a problem.
    EXPECT_EQ(CheckPort("dhcp_port", 67, "DHCP", holders, hotspot).state, CheckState::Ok);
}

// Route fields are also low-byte-first hex: gateway 0164A8C0 is 192.168.100.1. Without a default
// route, or with one only through the hotspot's own interface, there is no upstream, so both are
// Problem.
TEST(RouteChecks, WantADefaultRouteElsewhereAndASubnetThatCollidesWithNothing) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string viaEth0 = "eth0\t00000000\t0164A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string viaHotspot = "wlan0\t00000000\t00000000\t0001\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string network = "eth0\t0064A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    EXPECT_EQ(CheckUpstream(header + viaEth0, "wlan0").facts, "default route through eth0 via 192.168.100.1");
    EXPECT_EQ(CheckUpstream(header + network, "wlan0").state, CheckState::Problem);
    EXPECT_EQ(CheckUpstream(header + viaHotspot + network, "wlan0").state, CheckState::Problem);

    const std::vector<Ipv4Prefix> inUse{*ParseIpv4Prefix("192.168.137.0/24"), *ParseIpv4Prefix("0.0.0.0/0")};
    const DiagnosisCheck collides = CheckSubnet("wlan0", {"192.168.137.1/24"}, inUse);
    EXPECT_EQ(collides.state, CheckState::Problem);
    EXPECT_NE(collides.advice.find("sudo ip addr del 192.168.137.1/24 dev wlan0"), std::string::npos);
    EXPECT_EQ(CheckSubnet("wlan0", {"192.168.138.1/24"}, inUse).state, CheckState::Ok);
    EXPECT_EQ(CheckSubnet("wlan0", {}, inUse).facts, "the hotspot will use 192.168.138.0/24");
}

// CheckRadio returns the checks ap_mode, station_ap and channel, in that order, which is what the
// indices [0], [1] and [2] below rely on.
TEST(RadioChecks, SayWhatTheRadioAllowsAndCannotTellWithoutOne) {
    RadioSnapshot snapshot;
    Radio radio;
    radio.index = 0;
    radio.name = "phy0";
    radio.modes = {NL80211_IFTYPE_STATION, NL80211_IFTYPE_AP};
    // One station and one AP together, the combination the channel test calls kApBesideStation.
    radio.combinations.push_back({{{1, {NL80211_IFTYPE_STATION}}, {1, {NL80211_IFTYPE_AP}}}, 2, 1});
    // Channel 1 (2412) is free and channel 6 (2437) is no-IR.
    radio.channels = {{2412, false, false, false}, {2437, false, true, false}};
    snapshot.radios.push_back(radio);
    snapshot.interfaces.push_back({4, "wlan0", 0, NL80211_IFTYPE_AP, 0});
    snapshot.interfaces.push_back({5, "wlan1", 0, NL80211_IFTYPE_STATION, 2412});

    // Joins each check as id=state followed by a space, so one string comparison covers all three
    // states and their order.
    const auto states = [](const std::vector<DiagnosisCheck>& checks) {
        std::string text;
        for (const DiagnosisCheck& c : checks) {
            text += c.id + "=" + std::string(wlansvc::protocol::CheckStateName(c.state)) + " ";
        }
        return text;
    };
    // The station is on channel 1 and the radio keeps both on one channel; channel 6 is no-IR here. The
    // hotspot starts on the station's channel, and says so.
    const auto onSix = CheckRadio(snapshot, "wlan0", 6);
    EXPECT_EQ(states(onSix), "ap_mode=ok station_ap=ok channel=ok ");
    EXPECT_NE(onSix[1].facts.find("instead of channel 6"), std::string::npos) << onSix[1].facts;
    EXPECT_NE(onSix[2].facts.find("channel 1 (2412 MHz)"), std::string::npos) << onSix[2].facts;
    EXPECT_EQ(states(CheckRadio(snapshot, "wlan0", 1)), "ap_mode=ok station_ap=ok channel=ok ");
    // Without the station, no-IR on channel 6 sends the hotspot to channel 1; with no channel left, the
    // country is to blame.
    RadioSnapshot alone = snapshot;
    // Drops wlan1, the station, leaving only the hotspot.
    alone.interfaces.pop_back();
    const auto moved = CheckRadio(alone, "wlan0", 6);
    EXPECT_EQ(states(moved), "ap_mode=ok station_ap=ok channel=ok ");
    EXPECT_NE(moved[2].facts.find("instead of channel 6"), std::string::npos) << moved[2].facts;
    // With 2412 also no-IR, no 2.4 GHz channel is left, and the advice points at the country
    // setting.
    alone.radios[0].channels[0].noIr = true;
    const auto none = CheckRadio(alone, "wlan0", 6);
    EXPECT_EQ(none[2].state, CheckState::Problem);
    EXPECT_NE(none[2].advice.find("country="), std::string::npos) << none[2].advice;
    // Hosting on the station's own interface ends its connection.
    EXPECT_EQ(CheckRadio(snapshot, "wlan1", 1)[1].state, CheckState::Problem);
    // Without AP among the radio's modes, ap_mode (index 0) is a Problem.
    snapshot.radios[0].modes = {NL80211_IFTYPE_STATION};
    EXPECT_EQ(CheckRadio(snapshot, "wlan0", 1)[0].state, CheckState::Problem);
    // An interface no wireless driver knows cannot host a network; without nl80211 nothing can be told.
    EXPECT_EQ(states(CheckRadio(snapshot, "eth0", 1)), "ap_mode=problem station_ap=unknown channel=unknown ");
    EXPECT_EQ(states(CheckRadio(std::nullopt, "wlan0", 1)),
              "ap_mode=unknown station_ap=unknown channel=unknown ");
}

// A rule of a nat chain as `nft -j` prints it, masquerading with a counter of `packets` (negative: none).
std::string MasqueradeRule(const std::string& table, long packets) {
    // A masquerade rule on oifname eth0 in the postrouting chain of `table`. A negative `packets`
    // leaves out the counter object entirely, rather than writing a counter of 0.
    return R"({"rule": {"family": "ip", "table": ")" + table +
           R"(", "chain": "postrouting", "handle": 2, "expr": [{"match": {"op": "==", "left": {"meta": )"
           R"({"key": "oifname"}}, "right": "eth0"}}, )" +
           (packets >= 0 ? R"({"counter": {"packets": )" + std::to_string(packets) + R"(, "bytes": 0}}, )"
                         : std::string()) +
           R"({"masquerade": null}]}})";
}

// NatPackets must count only the named table: 7, not 907. A counter of 0 must stay distinct from
// having no counter at all.
TEST(NatSelfTest, ReadsOurMasqueradeCounterAndNamesTheStepWhenNothingLeaves) {
    const std::string head =
        R"({"nftables": [{"metainfo": {"version": "1.0.6", "json_schema_version": 1}}, )"
        R"({"chain": {"family": "ip", "table": "pondwick", "name": "postrouting", )"
        R"("handle": 1, "type": "nat", "hook": "postrouting", "prio": 100, "policy": "accept"}})";
    // Another table's masquerade (docker's, say) counts its own traffic, not the hotspot's.
    EXPECT_EQ(
        NatPackets(head + ", " + MasqueradeRule("pondwick", 7) + ", " + MasqueradeRule("nat", 900) + "]}",
                   "pondwick"),
        std::optional<std::uint64_t>(7));
    EXPECT_EQ(NatPackets(head + ", " + MasqueradeRule("pondwick", 0) + "]}", "pondwick"),
              std::optional<std::uint64_t>(0));
    // A rule without a counter (a table of an older service), no table, or no JSON: nothing to tell.
    for (const std::string& json : {head + ", " + MasqueradeRule("pondwick", -1) + "]}", head + "]}",
                                    std::string("Error: No such file or directory"), std::string("[]")}) {
        // A missing counter, a missing rule, an error message and an empty JSON array all give no
        // value rather than 0.
        EXPECT_EQ(NatPackets(json, "pondwick"), std::nullopt) << json;
    }

    // Two lease lines followed by an empty line; the count of 2 shows the empty line is not
    // counted.
    const std::string leases = "1766000000 02:aa:00:00:00:01 192.168.138.57 phone-1 01:02:aa:00:00:00:01\n"
                               "1766000000 02:aa:00:00:00:02 192.168.138.58 * *\n\n";
    EXPECT_EQ(CountLeases(leases), 2U);
    EXPECT_EQ(CountLeases(""), 0U);

    // Expected results: no counter gives Unknown; no packets and no leases gives Unknown; leases
    // with no packets gives Problem; any packets gives Ok. "no Internet" appears in the advice
    // exactly for Problem.
    struct Case {
        std::optional<std::uint64_t> packets;
        unsigned leases;
        CheckState state;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, 2, CheckState::Unknown},
                                           {0, 0, CheckState::Unknown},
                                           {0, 2, CheckState::Problem},
                                           {3, 2, CheckState::Ok}}) {
        const DiagnosisCheck check = JudgeNat(c.packets, c.leases);
        EXPECT_EQ(check.id, "nat_works");
        EXPECT_EQ(check.state, c.state) << check.facts;
        EXPECT_EQ(check.advice.find("no Internet") != std::string::npos, c.state == CheckState::Problem)
            << check.advice;
    }
}

// DnsQuery writes a standard DNS query. It has the id 0x1234, flags 0x0100 (recursion desired),
// one question, the name as length-prefixed labels ending in a zero byte, and type A, class IN. An
// empty name, an empty label, a trailing dot and a 64-character label each give an empty query.
TEST(DnsSelfTest, AsksTheNameServerAndTellsNoAnswerFromAFailedLookup) {
    const std::vector<std::uint8_t> query = DnsQuery(0x1234, "debian.org");
    const std::vector<std::uint8_t> expected{0x12, 0x34, 1,   0,   0,   1, 0,   0,   0,   0, 0, 0, 6, 'd',
                                             'e',  'b',  'i', 'a', 'n', 3, 'o', 'r', 'g', 0, 0, 1, 0, 1};
    EXPECT_EQ(query, expected);
    for (const std::string& bad : std::vector<std::string>{"", "a..b", "trailing.", std::string(64, 'x')}) {
        EXPECT_TRUE(DnsQuery(1, bad).empty()) << bad;
    }
    // A reply is the query's id with the reply bit set; its code and answer count decide.
    std::vector<std::uint8_t> reply = query;
    // Sets the reply bit in the flags byte; byte 7 is the low byte of the answer count.
    reply[2] |= 0x80;
    reply[7] = 1;
    ASSERT_TRUE(ParseDnsReply(reply, 0x1234));
    // A wrong id, and the query itself without the reply bit, both fail to parse.
    EXPECT_FALSE(ParseDnsReply(reply, 0x1235));
    EXPECT_FALSE(ParseDnsReply(query, 0x1234));
    // A reply with code 0 and one answer gives Ok.
    EXPECT_EQ(JudgeDns("203.0.113.10", "debian.org", ParseDnsReply(reply, 0x1234)).state, CheckState::Ok);
    reply[3] |= 2; // SERVFAIL: the server's own upstream did not answer
    reply[7] = 0;
    EXPECT_EQ(JudgeDns("203.0.113.10", "debian.org", ParseDnsReply(reply, 0x1234)).facts,
              "203.0.113.10 answers debian.org with code 2");
    EXPECT_EQ(JudgeDns("203.0.113.10", "debian.org", std::nullopt).facts, "203.0.113.10 does not answer");
    // With no server address at all, the check is a Problem.
    EXPECT_EQ(JudgeDns("", "debian.org", std::nullopt).state, CheckState::Problem);

    // The server dnsmasq forwards to: the first IPv4 one.
    EXPECT_EQ(
        FirstNameServer("# x\nsearch lan\nnameserver fe80::1\nnameserver 127.0.0.53\nnameserver 9.9.9.9\n"),
        "127.0.0.53");
    // With no nameserver line, the result is empty.
    EXPECT_EQ(FirstNameServer("search lan\n"), "");
}

} // namespace
} // namespace pondwick::hostd
