/*
 * Builds per-device byte counts from two counting sets: the upload set is keyed by MAC and the
 * download set by IPv4 address. ParseUsageSets reads the sets from nft's JSON listing, and
 * UsageFromElements reads them from the kernel's raw element keys. Both produce UsageSets with
 * text keys. CombineUsage then assigns the counts to devices, mapping download addresses to MACs
 * through the neighbour list.
 */
#include "hostd/UsageCounters.h"

#include "hostd/HostapdMessages.h"
#include "hostd/NatRules.h"
#include "service/Text.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace pondwick::hostd {

namespace {

using Json = nlohmann::json;

// An element that is not an object, or lacks a string key, a counter object or an unsigned byte
// count, is skipped, so a malformed element drops only itself. A set without an "elem" array gives
// an empty list.
std::vector<SetCounter> ReadElements(const Json& set) {
    std::vector<SetCounter> counters;
    const auto elements = set.find("elem");
    if (elements == set.end() || !elements->is_array()) {
        return counters;
    }
    for (const Json& item : *elements) {
        // {"elem": {"val": "<key>", "counter": {"packets": n, "bytes": n}}}; a plain key has no counter.
        const auto elem = item.is_object() ? item.find("elem") : item.end();
        if (!item.is_object() || elem == item.end() || !elem->is_object()) {
            continue;
        }
        const auto key = elem->find("val");
        const auto counter = elem->find("counter");
        if (key == elem->end() || !key->is_string() || counter == elem->end() || !counter->is_object()) {
            continue;
        }
        const auto bytes = counter->find("bytes");
        if (bytes == counter->end() || !bytes->is_number_unsigned()) {
            continue;
        }
        counters.push_back({key->get<std::string>(), bytes->get<std::uint64_t>()});
    }
    return counters;
}

} // namespace

std::optional<UsageSets> ParseUsageSets(std::string_view json) {
    // Parsing without a callback and with exceptions off returns a discarded value on bad JSON
    // instead of throwing.
    const Json listing = Json::parse(json, nullptr, false);
    if (listing.is_discarded() || !listing.is_object()) {
        return std::nullopt;
    }
    const auto items = listing.find("nftables");
    if (items == listing.end() || !items->is_array()) {
        return std::nullopt;
    }
    // The optionals tell an absent set from a present but empty one; only an absent set rejects
    // the listing. If a name appears twice, the later set replaces the earlier.
    std::optional<std::vector<SetCounter>> up;
    std::optional<std::vector<SetCounter>> down;
    for (const Json& item : *items) {
        const auto set = item.is_object() ? item.find("set") : item.end();
        if (!item.is_object() || set == item.end() || !set->is_object()) {
            continue;
        }
        const auto name = set->find("name");
        const auto table = set->find("table");
        // A set of another table is ignored even when its name matches one of ours.
        if (name == set->end() || !name->is_string() || table == set->end() || *table != kTableName) {
            continue;
        }
        if (*name == kUploadSet) {
            up = ReadElements(*set);
        } else if (*name == kDownloadSet) {
            down = ReadElements(*set);
        }
    }
    if (!up || !down) {
        return std::nullopt;
    }
    return UsageSets{std::move(*up), std::move(*down)};
}

UsageSets UsageFromElements(const std::vector<ElementCounter>& up, const std::vector<ElementCounter>& down) {
    UsageSets sets;
    for (const ElementCounter& element : up) {
        if (element.key.size() == 6) {
            StationAddress mac{};
            std::memcpy(mac.data(), element.key.data(), 6);
            sets.up.push_back({HostapdAddress(mac), element.bytes});
        }
    }
    for (const ElementCounter& element : down) {
        if (element.key.size() == 4) {
            const auto& k = element.key;
            sets.down.push_back({std::to_string(k[0]) + "." + std::to_string(k[1]) + "." +
                                     std::to_string(k[2]) + "." + std::to_string(k[3]),
                                 element.bytes});
        }
    }
    return sets;
}

std::vector<wlansvc::DeviceCounters> CombineUsage(const UsageSets& sets,
                                                  const std::vector<Neighbour>& addresses) {
    std::vector<wlansvc::DeviceCounters> usage;
    // entryFor finds or appends a device's entry, so a MAC counted in both sets ends up with one
    // entry holding both totals.
    const auto entryFor = [&usage](const wlansvc::MacAddress& mac) -> wlansvc::DeviceCounters& {
        const auto it = std::find_if(usage.begin(), usage.end(), [&](const wlansvc::DeviceCounters& device) {
            return device.mac == mac;
        });
        if (it != usage.end()) {
            return *it;
        }
        return usage.emplace_back(wlansvc::DeviceCounters{mac, 0, 0});
    };
    for (const SetCounter& counter : sets.up) {
        wlansvc::MacAddress mac{};
        // Upload keys that ParseMac rejects are dropped.
        if (service::ParseMac(counter.key, mac.data())) {
            entryFor(mac).sent += counter.bytes;
        }
    }
    for (const SetCounter& counter : sets.down) {
        // The first holder the table names is the lease's (StationNeighbours puts leases first).
        const auto holder = std::find_if(addresses.begin(), addresses.end(),
                                         [&](const Neighbour& entry) { return entry.ip == counter.key; });
        if (holder == addresses.end()) {
            continue;
        }
        wlansvc::MacAddress mac{};
        std::memcpy(mac.data(), holder->mac, 6);
        entryFor(mac).received += counter.bytes;
    }
    return usage;
}

} // namespace pondwick::hostd
