/*
 * Reads how many packets the service's masquerade rules have counted and how many leases dnsmasq
 * holds, and turns the two into the nat_works check. NatPackets and CountLeases each parse text
 * given to them, and JudgeNat takes their results, giving Unknown when either leaves nothing to
 * judge.
 */
#include "hostd/DoctorNat.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace pondwick::hostd {

using wlansvc::protocol::CheckState;
using wlansvc::protocol::DiagnosisCheck;

std::optional<std::uint64_t> NatPackets(const std::string& json, const std::string& table) {
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("nftables") ||
        !document["nftables"].is_array()) {
        return std::nullopt;
    }
    // Stays nullopt unless at least one counted masquerade rule is found, so "no rule" differs
    // from "zero packets".
    std::optional<std::uint64_t> total;
    for (const auto& item : document["nftables"]) {
        if (!item.is_object() || !item.contains("rule")) {
            continue;
        }
        const auto& rule = item["rule"];
        if (!rule.is_object() || rule.value("family", "") != "ip" || rule.value("table", "") != table ||
            !rule.contains("expr") || !rule["expr"].is_array()) {
            continue;
        }
        std::optional<std::uint64_t> counted;
        bool masquerades = false;
        for (const auto& expression : rule["expr"]) {
            if (!expression.is_object()) {
                continue;
            }
            // A rule counts only if it has both a masquerade and a counter with an unsigned packet
            // number; with several counters, the last one is used.
            masquerades = masquerades || expression.contains("masquerade");
            const auto counter = expression.find("counter");
            if (counter != expression.end() && counter->is_object() && counter->contains("packets") &&
                (*counter)["packets"].is_number_unsigned()) {
                counted = (*counter)["packets"].get<std::uint64_t>();
            }
        }
        if (masquerades && counted) {
            // Sums over rules, e.g. counters of 3 and 4 give 7.
            total = total.value_or(0) + *counted;
        }
    }
    return total;
}

unsigned CountLeases(std::string_view leases) {
    // One line a lease: expiry, MAC address, IP address, host name, client id.
    std::istringstream lines{std::string(leases)};
    std::string line;
    unsigned count = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string expiry;
        std::string mac;
        std::string ip;
        // Any line with at least three words counts; blank or shorter lines are skipped, and the
        // words' formats are not checked.
        if (words >> expiry >> mac >> ip) {
            ++count;
        }
    }
    return count;
}

DiagnosisCheck JudgeNat(const std::optional<std::uint64_t>& packets, unsigned leases) {
    if (!packets) {
        return {"nat_works",
                CheckState::Unknown,
                "the masquerade rule's counter of the hotspot's table cannot be read",
                {}};
    }
    const std::string counted = std::to_string(*packets) + " connection(s) of the devices left through NAT";
    // Counted packets without a lease are still Unknown, since no device is shown to be waiting
    // for NAT.
    if (leases == 0) {
        return {"nat_works", CheckState::Unknown, "no device holds a lease yet; " + counted, {}};
    }
    const std::string held = std::to_string(leases) + " device(s) hold a lease";
    // Only leases with a zero counter are a problem; e.g. 2 leases and 5 packets give Ok.
    if (*packets == 0) {
        return {
            "nat_works", CheckState::Problem, held + " but nothing of theirs left through NAT",
            "Devices connect but have no Internet: their traffic is not forwarded to the shared "
            "connection; see the firewall and upstream checks, and that the device uses the hotspot as its "
            "gateway."};
    }
    return {"nat_works", CheckState::Ok, held + "; " + counted, {}};
}

} // namespace pondwick::hostd
