/*
 * Reads the byte counter of each element of an nftables set over a NETLINK_NETFILTER socket,
 * without running a program. SetElementDumpRequest builds one GETSETELEM dump request naming the
 * table and set. ReadSetCounters sends it, then hands each received datagram to
 * ParseSetElementDump until NLMSG_DONE arrives. Parsing walks netlink messages, then nested
 * attributes through Attributes and Find, taking each element's raw key bytes and its counter's
 * byte count. A bad length or a kernel error fails the whole read instead of giving a partial
 * list.
 */
#include "hostd/NftSetCounters.h"

#include <cerrno>
#include <cstring>
#include <linux/netfilter.h>
#include <linux/netfilter/nf_tables.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// Each poll waits this long for the next datagram. A kernel that stays silent ends the read after
// one second, with no result.
constexpr int kReplyTimeoutMs = 1000;

// The attributes of one level, each with its type (flags masked off) and payload.
struct Attribute {
    std::uint16_t type;
    std::string_view payload;
};

// Each header's length counts the header itself, and payloads are views into `data`, so they live
// only as long as its buffer. A length shorter than the header or past the end fails the whole
// level. The step is the padded length, clamped so that an unpadded last attribute ends the loop.
// For example, nla_len 5 gives a 1-byte payload and a step of 8.
std::optional<std::vector<Attribute>> Attributes(std::string_view data) {
    std::vector<Attribute> attributes;
    while (data.size() >= sizeof(nlattr)) {
        nlattr header;
        std::memcpy(&header, data.data(), sizeof header);
        if (header.nla_len < sizeof header || header.nla_len > data.size()) {
            return std::nullopt;
        }
        attributes.push_back({static_cast<std::uint16_t>(header.nla_type & NLA_TYPE_MASK),
                              data.substr(sizeof header, header.nla_len - sizeof header)});
        data.remove_prefix(std::min<std::size_t>(NLA_ALIGN(header.nla_len), data.size()));
    }
    return attributes;
}

// When a type repeats, the first attribute of that type wins.
std::optional<std::string_view> Find(const std::vector<Attribute>& attributes, std::uint16_t type) {
    for (const Attribute& attribute : attributes) {
        if (attribute.type == type) {
            return attribute.payload;
        }
    }
    return std::nullopt;
}

// A counter expression ("counter" with its bytes), else nullopt.
std::optional<std::uint64_t> CounterBytes(std::string_view expression) {
    const auto attributes = Attributes(expression);
    const auto name = attributes ? Find(*attributes, NFTA_EXPR_NAME) : std::nullopt;
    const auto data = attributes ? Find(*attributes, NFTA_EXPR_DATA) : std::nullopt;
    // The expression name is NUL-terminated. strnlen stops at the first NUL or at the payload's
    // end, so "counter\0" compares equal to "counter".
    if (!name || !data || std::string_view(name->data(), strnlen(name->data(), name->size())) != "counter") {
        return std::nullopt;
    }
    const auto counter = Attributes(*data);
    const auto bytes = counter ? Find(*counter, NFTA_COUNTER_BYTES) : std::nullopt;
    if (!bytes || bytes->size() != 8) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // An 8-byte payload of 00 00 00 00 00 00 01 00 gives 256.
    for (const char c : *bytes) { // big-endian
        value = (value << 8) | static_cast<BYTE>(c);
    }
    return value;
}

std::optional<ElementCounter> Element(std::string_view element) {
    const auto attributes = Attributes(element);
    // The key nests one more level: its NFTA_DATA_VALUE holds the raw key bytes, which are copied
    // as they are.
    const auto key = attributes ? Find(*attributes, NFTA_SET_ELEM_KEY) : std::nullopt;
    const auto keyData = key ? Attributes(*key) : std::nullopt;
    const auto value = keyData ? Find(*keyData, NFTA_DATA_VALUE) : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    // One expression comes alone; several as a list.
    std::optional<std::uint64_t> bytes;
    // A single expression is read directly. From a list, the first item that is a counter is used.
    if (const auto expression = Find(*attributes, NFTA_SET_ELEM_EXPR)) {
        bytes = CounterBytes(*expression);
    } else if (const auto list = Find(*attributes, NFTA_SET_ELEM_EXPRESSIONS)) {
        // A list that does not parse counts as empty, so the element has no counter and is
        // dropped.
        for (const Attribute& item : Attributes(*list).value_or(std::vector<Attribute>{})) {
            if (item.type == NFTA_LIST_ELEM && (bytes = CounterBytes(item.payload))) {
                break;
            }
        }
    }
    if (!bytes) {
        return std::nullopt;
    }
    return ElementCounter{std::vector<BYTE>(value->begin(), value->end()), *bytes};
}

void PutAttribute(std::string& message, std::uint16_t type, const std::string& text) {
    // nla_len counts the header, the text and its NUL, but not the padding. For "usage_up" it is 4
    // + 8 + 1 = 13, and the message then grows by 3 zero bytes to a multiple of 4.
    nlattr header{static_cast<std::uint16_t>(sizeof(nlattr) + text.size() + 1), type};
    message.append(reinterpret_cast<const char*>(&header), sizeof header);
    message.append(text);
    message.push_back('\0');
    message.resize(NLA_ALIGN(message.size()), '\0');
}

} // namespace

std::optional<std::vector<ElementCounter>> ParseSetElementDump(std::string_view messages, bool& done) {
    // `done` is reset on every call, and the loop stops at NLMSG_DONE, so bytes after it are never
    // read.
    done = false;
    std::vector<ElementCounter> counters;
    while (messages.size() >= sizeof(nlmsghdr) && !done) {
        nlmsghdr header;
        std::memcpy(&header, messages.data(), sizeof header);
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > messages.size()) {
            return std::nullopt;
        }
        const std::string_view body = messages.substr(sizeof header, header.nlmsg_len - sizeof header);
        // The cursor moves past this message before it is handled, so each branch below works only
        // on `body`.
        messages.remove_prefix(std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), messages.size()));
        if (header.nlmsg_type == NLMSG_DONE) {
            done = true;
        } else if (header.nlmsg_type == NLMSG_ERROR) {
            nlmsgerr error;
            if (body.size() < sizeof error) {
                return std::nullopt;
            }
            std::memcpy(&error, body.data(), sizeof error);
            // An error message with code 0 is only an acknowledgement and is passed over. A
            // nonzero code, such as a missing table or set, fails the dump.
            if (error.error != 0) {
                return std::nullopt;
            }
        } else if (header.nlmsg_type == ((NFNL_SUBSYS_NFTABLES << 8) | NFT_MSG_NEWSETELEM)) {
            if (body.size() < sizeof(nfgenmsg)) {
                return std::nullopt;
            }
            // The attributes begin after the nfgenmsg header, padded to four bytes.
            const auto attributes = Attributes(body.substr(NLMSG_ALIGN(sizeof(nfgenmsg))));
            const auto elements = attributes ? Find(*attributes, NFTA_SET_ELEM_LIST_ELEMENTS) : std::nullopt;
            const auto list = elements ? Attributes(*elements) : std::nullopt;
            // A message without an element list adds nothing, but a list that does not parse fails
            // the dump.
            if (!attributes || (elements && !list)) {
                return std::nullopt;
            }
            for (const Attribute& item : list.value_or(std::vector<Attribute>{})) {
                if (item.type != NFTA_LIST_ELEM) {
                    continue;
                }
                if (auto counter = Element(item.payload)) {
                    counters.push_back(std::move(*counter));
                }
            }
        }
    }
    return counters;
}

std::string SetElementDumpRequest(const std::string& table, const std::string& set, std::uint32_t seq) {
    // Room for the netlink header is held first. The header is written last, once the full length
    // is known.
    std::string message(NLMSG_HDRLEN, '\0');
    // The fields are: family ip, nfnetlink version 0, and resource id 0.
    const nfgenmsg family{NFPROTO_IPV4, NFNETLINK_V0, 0};
    message.append(reinterpret_cast<const char*>(&family), sizeof family);
    message.resize(NLMSG_ALIGN(message.size()), '\0');
    PutAttribute(message, NFTA_SET_ELEM_LIST_TABLE, table);
    PutAttribute(message, NFTA_SET_ELEM_LIST_SET, set);
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(message.size());
    header.nlmsg_type = (NFNL_SUBSYS_NFTABLES << 8) | NFT_MSG_GETSETELEM;
    // NLM_F_DUMP asks for every element; the kernel may answer over several datagrams ended by
    // NLMSG_DONE.
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header.nlmsg_seq = seq;
    std::memcpy(message.data(), &header, sizeof header);
    return message;
}

std::optional<std::vector<ElementCounter>> ReadSetCounters(const std::string& table, const std::string& set) {
    // SOCK_CLOEXEC keeps the socket out of programs the process starts.
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_NETFILTER);
    if (fd < 0) {
        return std::nullopt;
    }
    // nl_pid 0 addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // The replies' sequence numbers are not checked against this 1.
    const std::string request = SetElementDumpRequest(table, set, 1);
    std::optional<std::vector<ElementCounter>> result;
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) == static_cast<ssize_t>(request.size())) {
        std::vector<ElementCounter> counters;
        // Each datagram holds whole messages; a dump of many elements takes several.
        std::string buffer(65536, '\0');
        // The loop ends on done, a timeout, a receive error or a part that does not parse. Only
        // done sets `result`, so a dump cut short returns nullopt.
        for (bool done = false; !done;) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, kReplyTimeoutMs) <= 0) {
                break;
            }
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                break;
            }
            auto part =
                ParseSetElementDump(std::string_view(buffer.data(), static_cast<std::size_t>(n)), done);
            if (!part) {
                break;
            }
            counters.insert(counters.end(), part->begin(), part->end());
            if (done) {
                result = std::move(counters);
            }
        }
    }
    // The socket is closed on every path after it opens.
    close(fd);
    return result;
}

} // namespace pondwick::hostd
