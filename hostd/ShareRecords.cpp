/*
 * Turns the sharing records into text and back. Parsing drops every line or record it cannot
 * check, so a damaged file undoes less rather than touching an unchecked name or value: interfaces
 * must pass IsSafeInterfaceName and flags must be "0" or "1". ValueToRestore then decides for each
 * flag whether the saved value may be written back.
 */
#include "hostd/ShareRecords.h"

#include "hostd/Config.h"
#include "hostd/Subnet.h"

#include <sstream>

namespace pondwick::hostd {

namespace {

bool IsFlag(const std::string& value) {
    return value == "0" || value == "1";
}

} // namespace

std::string FormatFlagRecords(const std::vector<FlagRecord>& records) {
    std::string text;
    for (const FlagRecord& record : records) {
        text += record.interface + " " + record.before + " " + record.set + "\n";
    }
    return text;
}

// Example: "wlan0 0" parses with before "0" and set "1"; "wlan0 2 1" and a line of a single word
// are dropped.
std::vector<FlagRecord> ParseFlagRecords(const std::string& text) {
    std::vector<FlagRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        FlagRecord record;
        if (!(words >> record.interface >> record.before)) {
            continue;
        }
        // A missing third word marks an earlier version's line; any words after the third are
        // ignored.
        if (!(words >> record.set)) {
            record.set = "1";
        }
        if (IsSafeInterfaceName(record.interface) && IsFlag(record.before) && IsFlag(record.set)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

std::optional<std::string> ValueToRestore(const FlagRecord& record, const std::string& current) {
    // Example: with before "0" and set "1", a current "1" gives "0"; a current "0" (changed
    // since), or a record whose before equals its set, gives nothing to write.
    if (current != record.set || record.before == record.set) {
        return std::nullopt;
    }
    return record.before;
}

std::string FormatAddressRecord(const AddressRecord& record) {
    return record.interface + " " + record.addressWithPrefix + "\n";
}

std::optional<AddressRecord> ParseAddressRecord(const std::string& text) {
    std::istringstream words(text);
    AddressRecord record;
    if (!(words >> record.interface) || !IsSafeInterfaceName(record.interface)) {
        return std::nullopt;
    }
    if (!(words >> record.addressWithPrefix)) {
        record.addressWithPrefix = "192.168.137.1/24";
    }
    const auto prefix = ParseIpv4Prefix(record.addressWithPrefix);
    if (!prefix || record.addressWithPrefix.find('/') == std::string::npos) {
        return std::nullopt;
    }
    return record;
}

} // namespace pondwick::hostd
