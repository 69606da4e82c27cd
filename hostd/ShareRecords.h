// The records sharing writes into the runtime folder before it changes the machine, and what they allow a
// stop, or a start after a crash, to undo: only what the service itself changed, and only while it is still
// as the service left it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pondwick::hostd {

// A per-interface kernel flag (forwarding, disable_ipv6): its value before, and the value the service set.
struct FlagRecord {
    std::string interface;
    std::string before;
    std::string set;
};

// "<interface> <before> <set>" lines. A line of an earlier version has no <set>: it only ever set "1".
std::string FormatFlagRecords(const std::vector<FlagRecord>& records);
std::vector<FlagRecord> ParseFlagRecords(const std::string& text);
// The value to write back: `before`, while the flag still holds what the service set. Someone who changed it
// since (or a new interface of the same name) keeps their value.
std::optional<std::string> ValueToRestore(const FlagRecord& record, const std::string& current);

// The address the service added to the private interface.
struct AddressRecord {
    std::string interface;
    std::string addressWithPrefix; // a.b.c.d/n
};
std::string FormatAddressRecord(const AddressRecord& record);
// "<interface> <address>/<prefix>"; an earlier version's record names the interface alone, for
// 192.168.137.1/24.
std::optional<AddressRecord> ParseAddressRecord(const std::string& text);

} // namespace pondwick::hostd
