// What hostapd writes on its control socket reaches the root service as events and as answers to STA-FIRST
// and STA-NEXT; a station picks its own address and hostapd echoes it. Whatever arrives, the peers the
// program is told of stay a set that matches what it was told, and a resync turns them into hostapd's list.
#include "FuzzCheck.h"
#include "hostd/HostapdMessages.h"
#include "hostd/StationTable.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pondwick::hostd::StationAddress;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string AddressText(const StationAddress& address, char separator) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += digits[address[i] >> 4];
        text += digits[address[i] & 0x0F];
    }
    return text;
}

// The address came from the message itself, not from an earlier one or from nowhere.
bool Carries(std::string_view message, const StationAddress& address) {
    const std::string lower = Lower(message);
    return lower.find(AddressText(address, ':')) != std::string::npos ||
           lower.find(AddressText(address, '-')) != std::string::npos;
}

bool Unique(const std::vector<StationAddress>& stations) {
    return std::set<StationAddress>(stations.begin(), stations.end()).size() == stations.size();
}

} // namespace

// The input is a series of messages split at NUL bytes: events ("<level>...") move the table one station at a
// time; other messages are station blocks collected for a resync, which an empty message carries out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    pondwick::hostd::StationTable table;
    std::set<StationAddress> told; // what the program heard: joins minus leaves
    std::vector<StationAddress> listed;
    for (;;) {
        const std::size_t end = input.find('\0');
        const std::string_view message = input.substr(0, end);
        if (const auto event = pondwick::hostd::ParseHostapdEvent(message)) {
            FUZZ_CHECK(event->name.find_first_of(" \t") == std::string::npos);
            const bool joined = event->name == "AP-STA-CONNECTED";
            if (event->station && (joined || event->name == "AP-STA-DISCONNECTED")) {
                FUZZ_CHECK(Carries(message, *event->station));
                const bool changed = joined ? table.Join(*event->station) : table.Leave(*event->station);
                FUZZ_CHECK(changed ==
                           (joined ? told.insert(*event->station).second : told.erase(*event->station) == 1));
            }
        } else if (const auto station = pondwick::hostd::ParseStationReply(message)) {
            FUZZ_CHECK(Carries(message.substr(0, message.find('\n')), station->address));
            FUZZ_CHECK(!station->authorized || message.find("[AUTHORIZED]") != std::string_view::npos);
            listed.push_back(station->address);
        } else if (message.empty()) {
            const std::set<StationAddress> before = told;
            const std::set<StationAddress> after(listed.begin(), listed.end());
            std::size_t differences = 0;
            for (const auto& change : table.Resync(listed)) {
                // Each change is a real one, told once.
                FUZZ_CHECK(change.joined
                               ? after.count(change.address) == 1 && told.insert(change.address).second
                               : after.count(change.address) == 0 && told.erase(change.address) == 1);
                ++differences;
            }
            FUZZ_CHECK(told == after);
            std::size_t expected = 0;
            for (const auto& address : before) {
                expected += after.count(address) == 0;
            }
            for (const auto& address : after) {
                expected += before.count(address) == 0;
            }
            FUZZ_CHECK(differences == expected);
            FUZZ_CHECK(table.Resync(listed).empty());
            listed.clear();
        }
        FUZZ_CHECK(Unique(table.Stations()));
        FUZZ_CHECK(std::set<StationAddress>(table.Stations().begin(), table.Stations().end()) == told);
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    return 0;
}
