// The devices' counters as the kernel keeps them in the service's table: read from nft's JSON listing of the
// table, and put together per device.
#pragma once

#include "hostd/Neighbours.h"
#include "hostd/NftSetCounters.h"
#include "platform/wlansvc/backend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::hostd {

// One element of a counting set: its key as nft prints it and the bytes counted for it.
struct SetCounter {
    std::string key;
    std::uint64_t bytes = 0;
};
struct UsageSets {
    std::vector<SetCounter> up;   // by MAC address ("02:11:22:33:44:55")
    std::vector<SetCounter> down; // by IPv4 address
};

// The counting sets in `nft -j list table ip pondwick`'s output. nullopt when it is not such a listing or
// lacks either set (a table of an older service); elements without a counter count nothing.
std::optional<UsageSets> ParseUsageSets(std::string_view json);

// The same from the kernel's own elements (6-byte MAC keys, 4-byte address keys); keys of another size are
// left out.
UsageSets UsageFromElements(const std::vector<ElementCounter>& up, const std::vector<ElementCounter>& down);

// One entry a device: what it sent by its MAC address, and what it received by the address that `addresses`
// (its lease, else the kernel's neighbour entry) gives it. A device counted only by an address that no
// device holds now is left out: nobody can say whose it was.
std::vector<wlansvc::DeviceCounters> CombineUsage(const UsageSets& sets,
                                                  const std::vector<Neighbour>& addresses);

} // namespace pondwick::hostd
