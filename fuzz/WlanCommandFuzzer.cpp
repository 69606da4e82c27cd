// The simulated wireless service takes request lines from any process of the user. Whatever a sequence of
// requests holds, every reply keeps the protocol's shape, and the status listing keeps one field a line, so
// that a client reading it can trust what it reads.
#include "FuzzCheck.h"
#include "service/Text.h"
#include "sim/wlan/CommandHandler.h"
#include "sim/wlan/WlanService.h"

#include <string>
#include <string_view>

namespace {

bool IsDecimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "OK", "OK <values>", "OK\n<lines>", "PONG" or "FAIL <code>".
bool HasReplyShape(std::string_view reply) {
    if (reply == "OK" || reply == "PONG") {
        return true;
    }
    if (reply.rfind("OK ", 0) == 0 || reply.rfind("OK\n", 0) == 0) {
        return true;
    }
    return reply.rfind("FAIL ", 0) == 0 && IsDecimal(reply.substr(5));
}

bool IsStatusField(std::string_view key) {
    static constexpr std::string_view kFields[] = {
        "state",   "radio",        "enabled", "name", "name_hex", "max_peers", "key",
        "adapter", "arp_delay_ms", "peers",   "peer", "usage",    "blocked",   "fault"};
    for (const std::string_view field : kFields) {
        if (key == field) {
            return true;
        }
    }
    return false;
}

// Each line of the listing is a known "field=value", and the fields that occur once occur once.
void CheckStatus(std::string_view listing) {
    int states = 0;
    int peerCounts = 0;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        FUZZ_CHECK(end != std::string_view::npos); // every line ends with a line break
        const std::string_view line = listing.substr(0, end);
        listing.remove_prefix(end + 1);
        const std::size_t equals = line.find('=');
        FUZZ_CHECK(equals != std::string_view::npos);
        const std::string_view key = line.substr(0, equals);
        FUZZ_CHECK(IsStatusField(key));
        states += key == "state";
        peerCounts += key == "peers";
    }
    FUZZ_CHECK(states == 1);
    FUZZ_CHECK(peerCounts == 1);
}

// The ARP listing: "ip MAC type" lines of a plain address and a formatted physical address.
void CheckArp(std::string_view listing) {
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        FUZZ_CHECK(end != std::string_view::npos);
        const std::vector<std::string> words = pondwick::service::SplitWords(listing.substr(0, end));
        listing.remove_prefix(end + 1);
        FUZZ_CHECK(words.size() == 3);
        BYTE mac[6];
        FUZZ_CHECK(pondwick::service::IsIpv4(words[0]));
        FUZZ_CHECK(pondwick::service::ParseMac(words[1], mac));
    }
}

} // namespace

// The input is a sequence of requests, one a line, sent to a fresh service that keeps no state file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    pondwick::sim::WlanService service;
    int requests = 0;
    // Each request is cheap, but a long input of them only repeats what a short one reaches.
    while (!input.empty() && requests++ < 64) {
        const std::size_t end = input.find('\n');
        const std::string_view request = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);

        const std::string reply = pondwick::sim::HandleCommand(service, request);
        FUZZ_CHECK(HasReplyShape(reply));
        const std::vector<std::string> words = pondwick::service::SplitWords(request);
        if (reply.rfind("OK\n", 0) == 0 && words.size() == 1 && words[0] == "STATUS") {
            CheckStatus(std::string_view(reply).substr(3));
        }
        if (reply.rfind("OK\n", 0) == 0 && words.size() == 1 && words[0] == "ARP") {
            CheckArp(std::string_view(reply).substr(3));
        }
    }
    // Whatever happened, the listing of the end state stays readable.
    const std::string status = pondwick::sim::HandleCommand(service, "STATUS");
    FUZZ_CHECK(status.rfind("OK\n", 0) == 0);
    CheckStatus(std::string_view(status).substr(3));
    return 0;
}
