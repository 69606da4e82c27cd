// The counters of a set's elements, read straight from the kernel's nftables netlink interface: one dump
// request on a socket of our own, no program run, so that a refresh of every device costs well under a
// millisecond of the service's one thread.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::hostd {

struct ElementCounter {
    std::vector<BYTE> key; // as the kernel holds it: 6 bytes of a MAC, 4 of an IPv4 address (network order)
    std::uint64_t bytes = 0;
};

// The elements of the dump's messages (NFT_MSG_NEWSETELEM, then NLMSG_DONE), as `recv` returned them one
// after another into `messages`. Elements without a counter count nothing and are left out. nullopt when the
// kernel answered an error (no such table or set), or the messages do not read as a dump; `done` says
// whether the dump's end was among them.
std::optional<std::vector<ElementCounter>> ParseSetElementDump(std::string_view messages, bool& done);

// The request that asks for every element of `set` in `table` (family ip), with sequence number `seq`.
std::string SetElementDumpRequest(const std::string& table, const std::string& set, std::uint32_t seq);

// Asks the kernel of this process's network namespace. nullopt when it cannot be asked or refuses. Blocks
// for a bounded time.
std::optional<std::vector<ElementCounter>> ReadSetCounters(const std::string& table, const std::string& set);

} // namespace pondwick::hostd
