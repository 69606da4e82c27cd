// The kernel's answer to a dump of a set's elements, as the service reads it for the devices' counters.
#include "hostd/NftSetCounters.h"

#include <cstring>
#include <linux/netfilter/nf_tables.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netlink.h>

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Netlink attributes, nested as the kernel nests them.
std::string Attr(std::uint16_t type, const std::string& payload, bool nested = false) {
    // nla_len counts the header and the payload without padding. The padding to NLA_ALIGN is added
    // after it, as the kernel lays attributes out.
    nlattr header{static_cast<std::uint16_t>(sizeof(nlattr) + payload.size()),
                  static_cast<std::uint16_t>(type | (nested ? NLA_F_NESTED : 0))};
    std::string text(reinterpret_cast<const char*>(&header), sizeof header);
    text += payload;
    text.resize(NLA_ALIGN(text.size()), '\0');
    return text;
}

// Counter values travel big-endian, most significant byte first: 1500 becomes six zero bytes
// followed by 05 DC.
std::string Be64(std::uint64_t value) {
    std::string text(8, '\0');
    for (int i = 7; i >= 0; --i, value >>= 8) {
        text[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    }
    return text;
}

// The expression name is "counter" plus its terminating NUL, 8 bytes. The packet count is a fixed
// 3 that the tests never read.
std::string Counter(std::uint64_t bytes) {
    return Attr(NFTA_EXPR_NAME, std::string("counter", 8)) +
           Attr(NFTA_EXPR_DATA, Attr(NFTA_COUNTER_BYTES, Be64(bytes)) + Attr(NFTA_COUNTER_PACKETS, Be64(3)),
                true);
}

// The key sits inside an NFTA_DATA_VALUE nest. Any expression attributes follow it within the same
// element nest.
std::string Element(const std::string& key, const std::string& expressions) {
    return Attr(NFTA_LIST_ELEM, Attr(NFTA_SET_ELEM_KEY, Attr(NFTA_DATA_VALUE, key), true) + expressions,
                true);
}

// nlmsg_len is the unpadded size, and NLM_F_MULTI marks each message as one part of a dump.
std::string Message(std::uint16_t type, const std::string& body) {
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + body.size());
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_MULTI;
    std::string text(reinterpret_cast<const char*>(&header), sizeof header);
    text += body;
    text.resize(NLMSG_ALIGN(text.size()), '\0');
    return text;
}

std::string Elements(const std::string& elements) {
    const nfgenmsg family{2, NFNETLINK_V0, 0};
    std::string body(reinterpret_cast<const char*>(&family), sizeof family);
    // Both names are 8 characters plus a NUL, 9 bytes each, and each attribute is padded to 16
    // bytes.
    body += Attr(NFTA_SET_ELEM_LIST_TABLE, std::string("pondwick", 9)) +
            Attr(NFTA_SET_ELEM_LIST_SET, std::string("usage_up", 9)) +
            Attr(NFTA_SET_ELEM_LIST_ELEMENTS, elements, true);
    // The nfnetlink subsystem goes in the high byte of the type and the nf_tables command in the
    // low byte.
    return Message((NFNL_SUBSYS_NFTABLES << 8) | NFT_MSG_NEWSETELEM, body);
}

std::string Done() {
    // NLMSG_DONE carries a 4-byte body. It is what turns `done` true.
    return Message(NLMSG_DONE, std::string(4, '\0'));
}

const std::string kMacA("\x02\xAA\x00\x00\x00\x01", 6);
const std::string kMacB("\x02\xAA\x00\x00\x00\x02", 6);

TEST(ParseSetElementDump, ReadsEachElementsCounterOverSeveralMessages) {
    // One expression comes alone, several as a list; an element without a counter counts nothing.
    const std::string dump =
        Elements(Element(kMacA, Attr(NFTA_SET_ELEM_EXPR, Counter(18446744073709551615u), true)) +
                 Element(std::string("\x02\xAA\x00\x00\x00\x09", 6), "")) +
        Elements(Element(kMacB,
                         Attr(NFTA_SET_ELEM_EXPRESSIONS, Attr(NFTA_LIST_ELEM, Counter(1500), true), true))) +
        Done();
    bool done = false;
    const auto counters = ParseSetElementDump(dump, done);
    ASSERT_TRUE(counters);
    EXPECT_TRUE(done);
    // The element with key ending 09 has no counter and gets no entry, which leaves A and B. A
    // keeps the full 64-bit maximum, so nothing narrows the value.
    ASSERT_EQ(counters->size(), 2u);
    EXPECT_EQ(std::string(counters->at(0).key.begin(), counters->at(0).key.end()), kMacA);
    EXPECT_EQ(counters->at(0).bytes, 18446744073709551615u);
    EXPECT_EQ(counters->at(1).bytes, 1500u);

    // A dump split between datagrams: the first part has not ended.
    const auto first =
        ParseSetElementDump(Elements(Element(kMacA, Attr(NFTA_SET_ELEM_EXPR, Counter(1), true))), done);
    ASSERT_TRUE(first);
    EXPECT_FALSE(done);
}

TEST(ParseSetElementDump, RefusesAnErrorAndWhatDoesNotRead) {
    nlmsgerr error{};
    error.error = -2; // ENOENT: no such table or set
    bool done = false;
    // An NLMSG_ERROR message with a negative code fails the whole parse.
    EXPECT_FALSE(ParseSetElementDump(
        Message(NLMSG_ERROR, std::string(reinterpret_cast<const char*>(&error), sizeof error)), done));
    std::string cut = Elements(Element(kMacA, Attr(NFTA_SET_ELEM_EXPR, Counter(1), true)));
    // Dropping 8 bytes leaves nlmsg_len claiming more than the buffer holds.
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(ParseSetElementDump(cut, done)) << "a message longer than what arrived";
    std::string overlong = Elements(Element(kMacA, Attr(NFTA_SET_ELEM_EXPR, Counter(1), true)));
    // Past the netlink header and the 4-byte nfgenmsg come two 16-byte name attributes, so this
    // byte is the start of the element list attribute, its nla_len.
    overlong[NLMSG_HDRLEN + 4 + 2 * 16] = '\x7F'; // the element list's length beyond its message
    EXPECT_FALSE(ParseSetElementDump(overlong, done));
}

TEST(SetElementDumpRequest, AsksForEveryElementOfTheNamedSet) {
    // Sequence number 7 must come back in the header so replies can be matched to this request.
    const std::string request = SetElementDumpRequest("pondwick", "usage_up", 7);
    nlmsghdr header;
    std::memcpy(&header, request.data(), sizeof header);
    // The request carries no trailing bytes beyond nlmsg_len.
    EXPECT_EQ(header.nlmsg_len, request.size());
    EXPECT_EQ(header.nlmsg_type, (NFNL_SUBSYS_NFTABLES << 8) | NFT_MSG_GETSETELEM);
    EXPECT_EQ(header.nlmsg_flags, NLM_F_REQUEST | NLM_F_DUMP);
    EXPECT_EQ(header.nlmsg_seq, 7u);
    // After the header and the 4-byte nfgenmsg come only the table and set names. No element or
    // key narrows the dump.
    EXPECT_EQ(request.substr(NLMSG_HDRLEN + 4), Attr(NFTA_SET_ELEM_LIST_TABLE, std::string("pondwick", 9)) +
                                                    Attr(NFTA_SET_ELEM_LIST_SET, std::string("usage_up", 9)));
}

} // namespace
} // namespace pondwick::hostd
