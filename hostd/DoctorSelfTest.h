// The self-test of a running, shared hotspot: a name resolves through the name server the hotspot's dnsmasq
// forwards the devices' questions to. dnsmasq itself answers only what arrives on the hotspot's interface,
// which the computer cannot send to itself; a server that does not answer is the usual reason devices connect
// but reach nothing by name.
#pragma once

#include "platform/wlansvc/protocol/Diagnosis.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pondwick::hostd {

// A DNS query for the A record of `name` (dotted labels of 1 to 63 bytes); empty when the name is unusable.
std::vector<std::uint8_t> DnsQuery(std::uint16_t id, const std::string& name);

struct DnsReply {
    unsigned rcode = 0;
    unsigned answers = 0;
};
// The reply's code and answer count when it answers the query `id`; nullopt for anything else.
std::optional<DnsReply> ParseDnsReply(const std::vector<std::uint8_t>& packet, std::uint16_t id);

// The first IPv4 name server of a resolv.conf; empty when there is none.
std::string FirstNameServer(const std::string& resolvConf);

// `dns_resolves` for the name server `server` (empty: none) and what came back within the limit (nullopt:
// nothing).
wlansvc::protocol::DiagnosisCheck JudgeDns(const std::string& server, const std::string& name,
                                           const std::optional<DnsReply>& reply);

// Asks the name server at `address`:53 for `name`, waiting at most `timeoutMs`. Blocks.
std::optional<DnsReply> AskDns(const std::string& address, const std::string& name, int timeoutMs);

} // namespace pondwick::hostd
